/*
 * Writes a run's output through a stream whose buffer goes to a POSIX file descriptor and keeps
 * the errno of the first failed write. That error stays set, so later drains refuse at once and
 * Check or Close can report it even if the caller ignored the stream's state. Callers that need to
 * hear of errors must end with Close, since the destructor drops them.
 */
#include "app/OutputFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace app {
namespace {

int Open(const std::string& name) {
    if (name == "-") return STDOUT_FILENO;
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) throw OutputError(name + ": cannot be written: " + std::strerror(errno));
    return fd;
}

}  // namespace

bool OutputFile::Buffer::Drain() {
    if (error_ != 0) return false;
    const char* p = pbase();
    while (p < pptr()) {
        // One call may take only part of the data: with 10 bytes waiting and 4 taken, p moves on
        // and the next turn offers 6.
        const ssize_t n = ::write(fd_, p, static_cast<std::size_t>(pptr() - p));
        if (n < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            return false;
        }
        p += n;
    }
    setp(data_, data_ + sizeof data_);
    return true;
}

OutputFile::Buffer::int_type OutputFile::Buffer::overflow(int_type c) {
    // Draining first empties the buffer, so there is room for c.
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

OutputFile::OutputFile(const std::string& name)
    : name_(name), standardOutput_(name == "-"), buffer_(Open(name)), stream_(&buffer_) {}

OutputFile::~OutputFile() {
    // Close was not reached (the run stopped early): write what there is, quietly.
    if (buffer_.fd() < 0) return;
    buffer_.Drain();
    if (!standardOutput_) ::close(buffer_.fd());
}

void OutputFile::Fail(int error) const {
    const std::string shown = standardOutput_ ? "standard output" : name_;
    throw OutputError(shown + ": cannot be written: " + std::strerror(error));
}

void OutputFile::Check() {
    if (buffer_.error() != 0) Fail(buffer_.error());
    if (!stream_) Fail(EIO);
}

void OutputFile::Close() {
    const int fd = buffer_.fd();
    if (fd < 0) return;
    stream_.flush();
    const bool written = buffer_.Drain();
    // Forgetting the descriptor before anything can throw keeps the destructor from closing it a
    // second time.
    buffer_.Forget();
    if (!written) {
        if (!standardOutput_) ::close(fd);
        Fail(buffer_.error());
    }
    // Errors of delayed writes (a network file system, say) show up only at close.
    if (!standardOutput_ && ::close(fd) != 0) Fail(errno);
}

}  // namespace app
