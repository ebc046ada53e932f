#pragma once
// The file operations under the store: a lock shared by every process that uses one store file,
// reading the file whole, and replacing it atomically through a temporary file of its own.
// Failures come back as text for the store's log line; nothing here throws.
#include <cstddef>
#include <filesystem>
#include <string>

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

private:
    int fd_ = -1;
};

enum class Read {
    Missing,     // no file: nothing stored yet
    Text,        // read whole into the text
    NotRegular,  // a folder, a device... left alone
    Failed,      // could not be examined, opened or read: the file may be fine, so it is not touched
};

// Reads at most `limit` + 1 bytes (enough for a parser to see the file is too big).
Read ReadAll(const std::filesystem::path& file, std::size_t limit, std::string& text, std::string& failure);

// Writes `text` to a new temporary file with a unique name beside `file` (never following a
// link there), syncs it, renames it over `file` and syncs the folder.
bool Replace(const std::filesystem::path& file, const std::string& text, std::string& failure);

// Removes temporary files left beside `file` by writers that died mid-write. Call with the lock held.
void RemoveLeftovers(const std::filesystem::path& file);

// Where a link at `file` finally points (links followed, relative ones from their own folder);
// `file` itself when it is no link. Empty, with the reason, for a loop of links.
std::filesystem::path FollowLinks(const std::filesystem::path& file, std::string& failure);

std::string ErrnoText(int err);

}  // namespace eng::storefile
