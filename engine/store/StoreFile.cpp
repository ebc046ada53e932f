/*
 * Does the disk work for the store with POSIX calls: finding the real file, locking it, reading
 * it, replacing it and clearing up after broken writes. Links have to be followed first, because
 * Replace renames over the path it is given and would otherwise put a plain file where the link
 * was. Reading and replacing then belong under one Lock, which holds back only processes that take
 * it as well. Nothing is logged here; reasons are handed back as text in `failure`.
 */
#include "engine/store/StoreFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <random>
#include <system_error>
#include <thread>

namespace eng::storefile {
namespace fs = std::filesystem;

namespace {

constexpr const char* kTempMark = ".tmp";

fs::path Beside(const fs::path& file, const std::string& suffix) {
    fs::path p = file;
    p += suffix;
    return p;
}

// Six letters or digits: with O_EXCL a taken name is simply tried again.
std::string RandomSuffix() {
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // One generator per thread, so no locking is needed. The process id and the clock are mixed in
    // so that processes differ even where random_device repeats itself.
    thread_local std::mt19937_64 rng(std::random_device{}() ^
                                     static_cast<std::uint64_t>(::getpid()) << 32 ^
                                     static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::string s = "-";
    // sizeof counts the closing NUL, so one is taken off to leave the 62 usable characters.
    for (int i = 0; i < 6; ++i) s += kChars[rng() % (sizeof kChars - 1)];
    return s;
}

}  // namespace

std::string ErrnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

Lock::~Lock() {
    if (fd_ >= 0) ::close(fd_);  // closing drops the lock
}

// The lock sits on a file of its own because Replace puts a new file under the store's name, and a
// lock on the old one would guard nothing. The lock file is left in place after use: if it were
// removed, two processes could each hold a lock on a different file.
bool Lock::Take(const fs::path& file, double waitSeconds, std::string& failure) {
    const fs::path path = Beside(file, ".lock");
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    // A lock file that exists but is not ours to write still locks: flock needs no write access.
    if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        failure = "cannot open the lock file " + path.string() + ": " + ErrnoText(errno);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        // flock has no time limit of its own, so it is tried without blocking and repeated until
        // the deadline.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
        // Saved at once, since the calls below may change errno.
        const int err = errno;
        if (err == EINTR) continue;
        // The deadline is looked at only after a try, so a wait of 0 seconds still makes one
        // attempt.
        if (err != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            failure = err == EWOULDBLOCK ? path.string() + " is held by another process"
                                         : "cannot lock " + path.string() + ": " + ErrnoText(err);
            ::close(fd);
            return false;
        }
        std::this_thread::sleep_for(pause);
        // The pauses run 200, 400, 800 microseconds and so on, and stay at 20 milliseconds: quick
        // for a short write, cheap for a long wait.
        pause = std::min(pause * 2, std::chrono::microseconds(20000));
    }
    // A lock this object already had is let go only once the new one is held.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    return true;
}

// `failure` is filled in only for Read::Failed.
Read ReadAll(const fs::path& file, std::size_t limit, std::string& text, std::string& failure) {
    text.clear();
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        if (errno == ENOENT) return Read::Missing;
        failure = "cannot be examined: " + ErrnoText(errno);
        return Read::Failed;
    }
    // Ruled out before the open, which could block on something like a named pipe.
    if (!S_ISREG(st.st_mode)) return Read::NotRegular;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return Read::Missing;  // replaced between the two calls
        failure = "cannot be read: " + ErrnoText(errno);
        return Read::Failed;
    }
    char buf[16384];
    // Stops once the text is over the limit, by at most one buffer. The surplus is returned too,
    // so the caller can tell from the size that the file is too big.
    while (text.size() <= limit) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            failure = "cannot be read: " + ErrnoText(errno);
            ::close(fd);
            return Read::Failed;
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return Read::Text;
}

// The temporary file is made beside the target because rename cannot cross filesystems.
bool Replace(const fs::path& file, const std::string& text, std::string& failure) {
    fs::path tmp;
    int fd = -1;
    // O_EXCL with O_CREAT never opens what is already there, a planted link included.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = Beside(file, kTempMark + RandomSuffix());
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        // Only a taken name is worth another try; on other errors errno is kept for the message
        // below.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        failure = "cannot create " + tmp.string() + ": " + ErrnoText(errno);
        return false;
    }
    auto abandon = [&](const char* what) {
        // The message is built before close and unlink, which may change errno.
        failure = std::string(what) + " " + tmp.string() + ": " + ErrnoText(errno);
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    };
    std::size_t done = 0;
    while (done < text.size()) {
        // write may take only part of the text; the next pass carries on from `done`.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return abandon("cannot write");
        done += static_cast<std::size_t>(n);
    }
    // Has to come before the rename, or a power cut could leave the new name on text that never
    // reached the disk.
    if (::fsync(fd) != 0) return abandon("cannot sync");
    // close can be the first to report a failed write on network filesystems.
    if (::close(fd) != 0) {
        failure = "cannot close " + tmp.string() + ": " + ErrnoText(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), file.c_str()) != 0) {
        failure = "cannot replace it: " + ErrnoText(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    // Makes the rename itself survive a power cut. Some filesystems refuse to sync a folder; the
    // new file is already whole under its name then, so that is no failure.
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// Call it with the lock held: the temporary file of a running write matches the same pattern.
void RemoveLeftovers(const fs::path& file) {
    const std::string prefix = file.filename().string() + kTempMark;
    std::error_code ec;
    for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        // For store.txt the prefix has 13 characters, so a random name has 20: the hyphen and six
        // more.
        const std::string name = it->path().filename().string();
        // The old fixed name `<file>.tmp`, and `<file>.tmp-XXXXXX`.
        if (name != prefix && (name.size() != prefix.size() + 7 || name.compare(0, prefix.size() + 1, prefix + "-") != 0))
            continue;
        // Looks at the entry itself, so a link is removed and not what it points to; folders are
        // left alone.
        const fs::file_type type = it->symlink_status(ec).type();
        if (type == fs::file_type::regular || type == fs::file_type::symlink) ::unlink(it->path().c_str());
    }
}

fs::path FollowLinks(const fs::path& file, std::string& failure) {
    fs::path p = file;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        // A missing file is no link either, so a link to a file not yet there gives the place
        // where it will be created.
        if (!fs::is_symlink(fs::symlink_status(p, ec))) return p;
        const fs::path target = fs::read_symlink(p, ec);
        if (ec) {
            failure = "cannot read the link " + p.string() + ": " + ec.message();
            return {};
        }
        // A relative target counts from the link's own folder: /data/store.txt pointing to
        // ../shared/s.txt gives /shared/s.txt.
        p = (target.is_absolute() ? target : p.parent_path() / target).lexically_normal();
    }
    failure = "links to itself (more than 40 links deep)";
    return {};
}

}  // namespace eng::storefile
