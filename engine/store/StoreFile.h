#pragma once
// The file operations under the store: a lock shared by every process that uses one store file,
// reading the file whole, and replacing it atomically through a temporary file of its own.
// Failures come back as text for the store's log line; nothing here throws.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace eng::storefile {

// Holds an exclusive `flock` on `<file>.lock` beside the file for as long as it lives. Every
// process reads, merges and writes the store only while holding it.
class Lock {
public:
    Lock() = default;
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    // Waits at most `waitSeconds` for another holder; false (with the reason) when not held.
    bool Take(const std::filesystem::path& file, double waitSeconds, std::string& failure);
    bool Held() const { return fd_ >= 0; }
    // After a failed Take: another process held the lock all the wait (not some other trouble).
    bool Busy() const { return busy_; }

private:
    int fd_ = -1;
    bool busy_ = false;
};

enum class Read {
    Missing,     // no file: nothing stored yet
    Text,        // read whole into the text
    NotRegular,  // a folder, a device... left alone
    Failed,      // could not be examined, opened or read: the file may be fine, so it is not touched
};

// Reads at most `limit` + 1 bytes (enough for a parser to see the file is too big).
Read ReadAll(const std::filesystem::path& file, std::size_t limit, std::string& text, std::string& failure);

// Why `file` must not be replaced or written: it is there but is not a regular file (a folder, a
// FIFO, a socket, a device node, a link when links were to be followed first), or it cannot be
// examined. Empty when it is a regular file or is not there at all.
std::string NotRegular(const std::filesystem::path& file);

// Opens `file` for appending (made when missing) without ever blocking, and only when it is a
// regular file, through any link. -1 with the reason otherwise. The caller closes it.
int OpenToAppend(const std::filesystem::path& file, std::string& failure);

// Writes all of `text` to `fd`; false on any error (errno tells which).
bool WriteAll(int fd, std::string_view text);

// Six letters or digits after a dash, for names that must not collide (opened with O_EXCL).
std::string RandomSuffix();

// Writes `text` to a new temporary file with a unique name beside `file` (never following a
// link there), syncs it, renames it over `file` and syncs the folder. Refused when `file` is there
// and is not a regular file (see NotRegular): links are followed by the caller.
bool Replace(const std::filesystem::path& file, const std::string& text, std::string& failure);

// Removes temporary files left beside `file` by writers that died mid-write. Call with the lock held.
void RemoveLeftovers(const std::filesystem::path& file);

// Where a link at `file` finally points (links followed, relative ones from their own folder);
// `file` itself when it is no link. Empty, with the reason, for a loop of links.
std::filesystem::path FollowLinks(const std::filesystem::path& file, std::string& failure);

std::string ErrnoText(int err);

}  // namespace eng::storefile
