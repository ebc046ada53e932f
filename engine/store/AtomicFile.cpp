#include "engine/store/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace eng {
namespace fs = std::filesystem;

namespace {
std::string ErrnoText(int err) { return std::error_code(err, std::generic_category()).message(); }
}  // namespace

bool WriteFileAtomically(const fs::path& file, const std::string& text, std::string& failure) {
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    fs::path tmp = file;
    tmp += ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return abandon("cannot write");
        done += static_cast<std::size_t>(n);
    }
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
    // Makes the rename itself survive a power cut. Some filesystems refuse to sync a
    // folder; the new file is already whole under its name then, so that is no failure.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace eng
