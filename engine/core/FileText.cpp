#include "engine/core/FileText.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {
namespace {

[[noreturn]] void Fail(const std::string& name, const std::string& what) { throw DataError(name + ": " + what); }

std::string Reason(int err) { return std::strerror(err); }

// What a file is when it is not something we read, in the words of the message.
const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
    if (S_ISFIFO(mode)) return "is a named pipe, not a regular file";
    if (S_ISSOCK(mode)) return "is a socket, not a regular file";
    return nullptr;
}

void CheckKind(mode_t mode, FileLimit limit, const std::string& name) {
    if (S_ISREG(mode) || (limit.fifoAllowed && S_ISFIFO(mode))) return;
    const char* kind = KindOf(mode);
    Fail(name, kind ? kind : "is not a regular file");
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::string DescribeSize(std::size_t bytes) {
    if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

std::string ReadDescriptorText(int fd, std::size_t maxBytes, const std::string& name) {
    std::string text;
    char buffer[64 * 1024];
    // One byte past the limit is enough to know the file is too large.
    while (text.size() <= maxBytes) {
        const std::size_t want = std::min(sizeof buffer, maxBytes + 1 - text.size());
        const ssize_t n = ::read(fd, buffer, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(name, "cannot be read: " + Reason(errno));
        }
        if (n == 0) return text;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    Fail(name, "larger than " + DescribeSize(maxBytes) + ", the most this file may hold");
}

std::string ReadFileText(const std::filesystem::path& file, FileLimit limit, const std::string& shownName) {
    const std::string name = shownName.empty() ? file.string() : shownName;
    // Looked at before opening: opening some devices already does something.
    struct stat before {};
    if (::stat(file.c_str(), &before) != 0) Fail(name, "cannot be read: " + Reason(errno));
    CheckKind(before.st_mode, limit, name);
    // A pipe is opened as a pipe (waiting for its writer); anything else without waiting, so that
    // a file swapped for a pipe meanwhile is refused below rather than hanging the run.
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | (S_ISFIFO(before.st_mode) ? 0 : O_NONBLOCK);
    Descriptor fd(::open(file.c_str(), flags));
    if (fd.get() < 0) Fail(name, "cannot be read: " + Reason(errno));
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0) Fail(name, "cannot be read: " + Reason(errno));
    CheckKind(opened.st_mode, limit, name);
    if (S_ISREG(opened.st_mode) && static_cast<std::uintmax_t>(opened.st_size) > limit.bytes)
        Fail(name, "larger than " + DescribeSize(limit.bytes) + ", the most this file may hold");
    return ReadDescriptorText(fd.get(), limit.bytes, name);
}

}  // namespace eng
