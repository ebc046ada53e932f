#pragma once
// What the code under test writes to std::cerr while one of these lives. It swaps the stream's
// buffer instead of the file descriptor (as gtest's CaptureStderr does), so it works in the
// browser build under node too, where descriptor 2 cannot be redirected. Everything the program
// writes to standard error goes through std::cerr.
#include <iostream>
#include <sstream>
#include <string>

namespace test {

class CapturedStderr {
public:
    CapturedStderr() : old_(std::cerr.rdbuf(text_.rdbuf())) {}
    ~CapturedStderr() { std::cerr.rdbuf(old_); }
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;

    std::string text() const { return text_.str(); }

private:
    std::ostringstream text_;
    std::streambuf* old_;
};

}  // namespace test
