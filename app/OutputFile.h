#pragma once
// A file the run writes (a dump, a trace, a recording), or standard output for "-". Every write
// is checked, and so is closing: a disk that is full, a closed standard output or a file that
// cannot be made ends the run with one line rather than a success with nothing written.
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>

namespace app {

// "FILE: cannot be written: why", ready to be printed as the run's one error line.
struct OutputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class OutputFile {
public:
    // Opens (creates or empties) `name`, or takes standard output for "-". Throws OutputError.
    explicit OutputFile(const std::string& name);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::ostream& stream() { return stream_; }
    // Throws OutputError when a write has failed since the file was opened.
    void Check();
    // Writes what is buffered and closes the file (standard output is flushed, not closed);
    // throws OutputError when any write or the close failed.
    void Close();

private:
    class Buffer : public std::streambuf {
    public:
        explicit Buffer(int fd) : fd_(fd) { setp(data_, data_ + sizeof data_); }
        bool Drain();          // false after a failed write; errno kept in error()
        int error() const { return error_; }
        int fd() const { return fd_; }
        void Forget() { fd_ = -1; }

    protected:
        int_type overflow(int_type c) override;
        int sync() override { return Drain() ? 0 : -1; }

    private:
        int fd_;
        int error_ = 0;
        char data_[64 * 1024];
    };

    [[noreturn]] void Fail(int error) const;

    std::string name_;
    bool standardOutput_;
    Buffer buffer_;
    std::ostream stream_;
};

}  // namespace app
