#pragma once
// The command line shared by the headless runner and the desktop build. Parsing is pure so that
// both front ends, and the tests, agree on every option and every error message.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace headless {

struct Options {
    bool headless = false;
    std::string scene;                 // empty = the build's first scene
    std::uint64_t seed = 1;
    bool seedGiven = false;            // --seed was given (a player's start picks its own otherwise)
    int fps = 60;
    std::optional<long> frames;        // --frames N (N >= 0)
    std::string inputFile;             // "-" = stdin
    std::string dumpFile;              // "-" = stdout
    std::string traceFile;
    std::string storeDir;              // empty = default
    std::vector<std::pair<std::string, int>> setStore;   // --set-store KEY=INT, repeatable, in order
    bool offline = false;
    int screenWidth = 1080, screenHeight = 1920;         // --screen WxH
    double adDelay = 1.0;              // --ad-delay S (S >= 0)
    std::string date;                  // --date YYYY-MM-DD: the day the scores date games with
    bool fullCellSteps = false;        // --full-cell-steps: no cell takes the quiet step
    // Desktop-only options; the headless runner accepts them too so one parser serves both.
    std::string recordFile;            // --record FILE
    bool fullscreen = false;           // --fullscreen
    std::string renderer;              // --renderer software|accelerated; empty = chosen at start-up
    std::string screenshotFile;        // --screenshot FILE: the last picture, as PNG
    std::string frameLogFile;          // --frame-log FILE: each frame's due, wake and present times
    std::string assetsDir;             // --assets DIR (where the data files are)
    bool help = false, version = false;  // --help, --version
};

// The message is one line naming the option and the offending value; the caller prints it and
// exits with status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// argv[0] is the program name and is skipped. Options take `--opt VALUE` or `--opt=VALUE`; a
// later occurrence replaces an earlier one, except --set-store, which accumulates in order.
Options ParseCommandLine(int argc, const char* const* argv);  // throws UsageError

// The --help text, generated from the same table the parser uses.
std::string UsageText();

}  // namespace headless
