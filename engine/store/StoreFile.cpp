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

}  // namespace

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

std::string ErrnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

Lock::~Lock() {
    if (fd_ >= 0) ::close(fd_);  // closing drops the lock
}

namespace {

// The lock's name is ours: anything there that is not a regular file (a link, a folder, a FIFO, a
// socket, a device node) is taken away so that a usable lock file can be made. A regular lock
// file is never removed, so a lock another process holds is never broken.
void ClearLockName(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return;
    if (S_ISDIR(st.st_mode)) {
        // A folder may hold something of the player's: it is moved aside whole, not emptied.
        if (::rmdir(path.c_str()) != 0) ::rename(path.c_str(), Beside(path, ".aside" + RandomSuffix()).c_str());
        return;
    }
    ::unlink(path.c_str());  // removes the link or the node itself, never what a link points to
}

// Opens `path` as a lock file without blocking (a FIFO would wait for a writer) and only when it
// is a regular file; -1 with errno otherwise (ENXIO for anything else).
int OpenLockFile(const fs::path& path) {
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0644);
    // A lock file that exists but is not ours to write still locks: flock needs no write access.
    if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(path.c_str(), O_RDONLY | kFlags);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = ENXIO;
        return -1;
    }
    return fd;
}

bool UnusableLockName(int err) { return err == ELOOP || err == EISDIR || err == ENXIO || err == ENOTDIR || err == EMLINK; }

}  // namespace

bool Lock::Take(const fs::path& file, double waitSeconds, std::string& failure) {
    busy_ = false;
    const fs::path path = Beside(file, ".lock");
    int fd = OpenLockFile(path);
    if (fd < 0 && UnusableLockName(errno)) {
        ClearLockName(path);
        fd = OpenLockFile(path);
    }
    if (fd < 0) {
        failure = "cannot open the lock file " + path.string() + ": " + ErrnoText(errno);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
        const int err = errno;
        if (err == EINTR) continue;
        if (err != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            busy_ = err == EWOULDBLOCK;
            failure = err == EWOULDBLOCK ? path.string() + " is held by another process"
                                         : "cannot lock " + path.string() + ": " + ErrnoText(err);
            ::close(fd);
            return false;
        }
        std::this_thread::sleep_for(std::min(pause, std::chrono::duration_cast<std::chrono::microseconds>(
                                                        deadline - std::chrono::steady_clock::now())));
        pause = std::min(pause * 2, std::chrono::microseconds(20000));
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    return true;
}

static const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISLNK(mode)) return "a link";
    return "not a regular file";
}

std::string NotRegular(const fs::path& file) {
    if (file.empty()) return "has no name";
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) {
        if (errno == ENOENT) return {};
        return "cannot be examined: " + ErrnoText(errno);
    }
    if (S_ISREG(st.st_mode)) return {};
    return std::string("is ") + KindOf(st.st_mode) + ", not a regular file";
}

Read ReadAll(const fs::path& file, std::size_t limit, std::string& text, std::string& failure) {
    text.clear();
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        if (errno == ENOENT) return Read::Missing;
        failure = "cannot be examined: " + ErrnoText(errno);
        return Read::Failed;
    }
    if (!S_ISREG(st.st_mode)) return Read::NotRegular;
    // Non-blocking, and checked again once open: something swapped in meanwhile (a FIFO) must
    // neither hang the game nor be read.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return Read::Missing;  // replaced between the two calls
        if (errno == ENXIO) return Read::NotRegular;
        failure = "cannot be read: " + ErrnoText(errno);
        return Read::Failed;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Read::NotRegular;
    }
    char buf[16384];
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

int OpenToAppend(const fs::path& file, std::string& failure) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        failure = file.string() + (errno == ENXIO ? std::string(" is a FIFO with no reader or a socket, not a regular file")
                                                  : " cannot be opened: " + ErrnoText(errno));
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        failure = file.string() + " is " + KindOf(st.st_mode) + ", not a regular file; left as it is";
        ::close(fd);
        return -1;
    }
    return fd;
}

bool WriteAll(int fd, std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool Replace(const fs::path& file, const std::string& text, std::string& failure) {
    // Only a regular file is ever replaced: a rename over a FIFO, a socket or a device node (or
    // over /dev/null through a link, for a root user) would harm what is there.
    if (std::string why = NotRegular(file); !why.empty()) {
        failure = file.string() + " " + why + "; left as it is";
        return false;
    }
    fs::path tmp;
    int fd = -1;
    // O_EXCL with O_CREAT never opens what is already there, a planted link included.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = Beside(file, kTempMark + RandomSuffix());
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        failure = "cannot create " + tmp.string() + ": " + ErrnoText(errno);
        return false;
    }
    auto abandon = [&](const char* what) {
        failure = std::string(what) + " " + tmp.string() + ": " + ErrnoText(errno);
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    };
    if (!WriteAll(fd, text)) return abandon("cannot write");
    if (::fsync(fd) != 0) return abandon("cannot sync");
    // close can be the first to report a failed write on network filesystems.
    if (::close(fd) != 0) {
        failure = "cannot close " + tmp.string() + ": " + ErrnoText(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    // Looked at again: something may have been put there while the text was written.
    if (std::string why = NotRegular(file); !why.empty()) {
        failure = file.string() + " " + why + "; left as it is";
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

void RemoveLeftovers(const fs::path& file) {
    const std::string prefix = file.filename().string() + kTempMark;
    // Temporaries of pending files are written without the lock (another copy holds it): only
    // those older than any write could take are a dead writer's.
    const std::string pendingPrefix = file.filename().string() + ".pending-";
    const auto stale = fs::file_time_type::clock::now() - std::chrono::minutes(1);
    std::error_code ec;
    for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const fs::file_type type = it->symlink_status(ec).type();
        if (type != fs::file_type::regular && type != fs::file_type::symlink) continue;
        // The old fixed name `<file>.tmp`, and `<file>.tmp-XXXXXX`.
        if (name == prefix || (name.size() == prefix.size() + 7 && name.compare(0, prefix.size() + 1, prefix + "-") == 0)) {
            ::unlink(it->path().c_str());
            continue;
        }
        // `<file>.pending-XXXXXX.tmp-XXXXXX`
        if (name.size() == pendingPrefix.size() + 6 + 4 + 7 && name.compare(0, pendingPrefix.size(), pendingPrefix) == 0 &&
            name.compare(pendingPrefix.size() + 6, 5, ".tmp-") == 0) {
            std::error_code timeError;
            const auto when = fs::last_write_time(it->path(), timeError);
            if (!timeError && when < stale) ::unlink(it->path().c_str());
        }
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
