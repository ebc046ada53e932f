// The command line: the input is split on NUL or newline into arguments after a program name;
// every argument list either parses or ends in one UsageError line naming the option.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

[[noreturn]] void Finding(const std::string& what) {
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words;
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\0' || c == '\n') {
            words.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) words.push_back(current);

    std::vector<const char*> argv{"cellfall"};
    for (const std::string& w : words) argv.push_back(w.c_str());
    headless::Options options;
    try {
        options = headless::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    } catch (const headless::UsageError& e) {
        const std::string message = e.what();
        if (message.empty()) Finding("empty usage error");
        for (const char ch : message) {
            const auto c = static_cast<unsigned char>(ch);
            if (c < 0x20 || c == 0x7F) Finding("usage error is not one printable line: " + message);
        }
        return 0;
    }
    // What the runner trusts without checking again.
    if (options.fps < 1 || options.fps > 1000) Finding("fps out of range: " + std::to_string(options.fps));
    if (options.screenWidth < 1 || options.screenHeight < 1) Finding("screen size below 1");
    if (options.frames && *options.frames < 0) Finding("negative frame count");
    if (!(options.adDelay >= 0)) Finding("negative ad delay");
    return 0;
}
