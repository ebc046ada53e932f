#include "app/CommandLine.h"
#include "engine/core/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <system_error>

#include "engine/store/StoreKey.h"
#include "platform/common/InputScript.h"
#include "platform/common/MessageText.h"

namespace headless {
namespace {

constexpr int kMaxFps = 1000;
constexpr int kMaxScreenSide = 16384;

// from_chars rather than stoi/strtol: no locale, no leading blanks or '+', and the whole text
// must be the number, so "60fps" or "1e3" is refused instead of silently becoming 60 or 1.
template <typename T>
std::optional<T> ParseWhole(std::string_view s) {
    if (s.empty()) return std::nullopt;
    T value{};
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, value);
    if (ec != std::errc{} || ptr != end) return std::nullopt;
    return value;
}

std::optional<double> ParseDecimal(std::string_view s) { return eng::ParseDecimalText(s); }

[[noreturn]] void Fail(std::string_view option, const std::string& what) {
    throw UsageError(Cat({option, ": ", what}));
}

int ParseIntInRange(std::string_view option, std::string_view value, int lo, int hi) {
    const auto n = ParseWhole<int>(value);
    if (!n || *n < lo || *n > hi)
        Fail(option, Cat({"expected a whole number from ", std::to_string(lo), " to ", std::to_string(hi), ", got ",
                          Quoted(value)}));
    return *n;
}

// YYYY-MM-DD, digits where digits go, a month of 01 to 12 and a day of 01 to 31.
bool IsDay(std::string_view v) {
    if (v.size() != 10 || v[4] != '-' || v[7] != '-') return false;
    for (std::size_t i = 0; i < v.size(); ++i)
        if (i != 4 && i != 7 && (v[i] < '0' || v[i] > '9')) return false;
    const int month = (v[5] - '0') * 10 + (v[6] - '0'), day = (v[8] - '0') * 10 + (v[9] - '0');
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

std::string ParseNonEmpty(std::string_view option, std::string_view value, const char* what) {
    if (value.empty()) Fail(option, Cat({"expected ", what, ", got ''"}));
    return std::string(value);
}

void ApplySetStore(Options& o, std::string_view option, std::string_view value) {
    const auto eq = value.find('=');
    if (eq == std::string_view::npos) Fail(option, Cat({"expected KEY=INT, got ", Quoted(value)}));
    const std::string_view key = value.substr(0, eq);
    const std::string_view number = value.substr(eq + 1);
    if (!eng::IsStorableKey(key))
        Fail(option, Cat({"key must be 1 to 64 characters of A-Z a-z 0-9 _ . - and not 'end', got ", Quoted(key)}));
    const auto n = ParseWhole<int>(number);
    if (!n)
        Fail(option, Cat({"value of ", Quoted(key), " must be a whole number from ",
                          std::to_string(std::numeric_limits<int>::min()), " to ",
                          std::to_string(std::numeric_limits<int>::max()), ", got ", Quoted(number)}));
    o.setStore.emplace_back(std::string(key), *n);
}

void ApplyScreen(Options& o, std::string_view option, std::string_view value) {
    const auto x = value.find('x');
    std::optional<int> w, h;
    if (x != std::string_view::npos) {
        w = ParseWhole<int>(value.substr(0, x));
        h = ParseWhole<int>(value.substr(x + 1));
    }
    const auto inRange = [](const std::optional<int>& n) { return n && *n >= 1 && *n <= kMaxScreenSide; };
    if (!inRange(w) || !inRange(h))
        Fail(option, Cat({"expected WxH with both whole numbers from 1 to ", std::to_string(kMaxScreenSide), ", got ",
                          Quoted(value)}));
    o.screenWidth = *w;
    o.screenHeight = *h;
}

using Apply = void (*)(Options&, std::string_view option, std::string_view value);

struct OptionInfo {
    std::string_view name;
    std::string_view metavar;  // empty for a flag
    std::string_view help;
    Apply apply;
};

// One table drives both the parser and --help, so the two cannot drift apart.
constexpr OptionInfo kHeadlessOptions[] = {
    {"--headless", "", "run without a window: fixed frame time, scripted input",
     [](Options& o, std::string_view, std::string_view) { o.headless = true; }},
    {"--scene", "NAME", "first scene to load (default: the build's first scene)",
     [](Options& o, std::string_view opt, std::string_view v) { o.scene = ParseNonEmpty(opt, v, "a scene name"); }},
    {"--seed", "N", "seed of the game's random engine, 0 or more (default 1 with --headless; the window picks a new one at each start)",
     [](Options& o, std::string_view opt, std::string_view v) {
         const auto n = ParseWhole<std::uint64_t>(v);
         if (!n)
             Fail(opt, Cat({"expected a whole number from 0 to ",
                            std::to_string(std::numeric_limits<std::uint64_t>::max()), ", got ", Quoted(v)}));
         o.seed = *n;
         o.seedGiven = true;
     }},
    {"--fps", "N", "frames per second, 1 to 1000; each frame lasts exactly 1/N s (default 60)",
     [](Options& o, std::string_view opt, std::string_view v) { o.fps = ParseIntInRange(opt, v, 1, kMaxFps); }},
    {"--frames", "N", "stop after N frames (default: one frame after the last scripted event)",
     [](Options& o, std::string_view opt, std::string_view v) {
         const auto n = ParseWhole<long>(v);
         if (!n || *n < 0 || *n > kMaxFrame)
             Fail(opt, Cat({"expected a whole number from 0 to ", std::to_string(kMaxFrame), ", got ", Quoted(v)}));
         o.frames = *n;
     }},
    {"--input", "FILE", "input script to play (\"-\" reads standard input)",
     [](Options& o, std::string_view opt, std::string_view v) { o.inputFile = ParseNonEmpty(opt, v, "a file name"); }},
    {"--dump", "FILE", "write the final state as one JSON object (\"-\" for standard output)",
     [](Options& o, std::string_view opt, std::string_view v) { o.dumpFile = ParseNonEmpty(opt, v, "a file name"); }},
    {"--trace", "FILE", "write the state after every frame, one JSON object per line",
     [](Options& o, std::string_view opt, std::string_view v) { o.traceFile = ParseNonEmpty(opt, v, "a file name"); }},
    {"--store", "DIR", "folder of the persistent store (default: a new empty temporary folder)",
     [](Options& o, std::string_view opt, std::string_view v) { o.storeDir = ParseNonEmpty(opt, v, "a folder name"); }},
    {"--set-store", "KEY=INT", "put KEY=INT into the store before the first scene loads (repeatable)", ApplySetStore},
    {"--offline", "", "the device reports the network as not reachable",
     [](Options& o, std::string_view, std::string_view) { o.offline = true; }},
    {"--screen", "WxH", "screen size in pixels for touches and layout (default 1080x1920)", ApplyScreen},
    {"--ad-delay", "S", "seconds, 0 or more, before the local ad network answers a load (default 1)",
     [](Options& o, std::string_view opt, std::string_view v) {
         const auto s = ParseDecimal(v);
         if (!s || *s < 0) Fail(opt, Cat({"expected a number of seconds, 0 or more, got ", Quoted(v)}));
         o.adDelay = *s;
     }},
    {"--date", "YYYY-MM-DD", "the day games are dated with in the scores (default: today in the window, 2000-01-01 headless)",
     [](Options& o, std::string_view opt, std::string_view v) {
         if (!IsDay(v)) Fail(opt, Cat({"expected a day as YYYY-MM-DD (month 01 to 12, day 01 to 31), got ", Quoted(v)}));
         o.date = std::string(v);
     }},
    {"--full-cell-steps", "", "every cell runs its full fixed step, never the quiet one (same game, slower; for checks)",
     [](Options& o, std::string_view, std::string_view) { o.fullCellSteps = true; }},
};

constexpr OptionInfo kDesktopOptions[] = {
    {"--record", "FILE", "record the play as an input script that --input can replay",
     [](Options& o, std::string_view opt, std::string_view v) { o.recordFile = ParseNonEmpty(opt, v, "a file name"); }},
    {"--fullscreen", "", "start in full-screen mode",
     [](Options& o, std::string_view, std::string_view) { o.fullscreen = true; }},
    {"--renderer", "KIND", "software or accelerated (default: accelerated where a hardware graphics driver is)",
     [](Options& o, std::string_view opt, std::string_view v) {
         if (v != "software" && v != "accelerated") Fail(opt, Cat({"expected software or accelerated, got ", Quoted(v)}));
         o.renderer = std::string(v);
     }},
    {"--screenshot", "FILE", "when the window closes, write its last picture to FILE as PNG",
     [](Options& o, std::string_view opt, std::string_view v) { o.screenshotFile = ParseNonEmpty(opt, v, "a file name"); }},
    {"--frame-log", "FILE", "write each frame's due, wake-up and present times, and the presses it read, to FILE",
     [](Options& o, std::string_view opt, std::string_view v) { o.frameLogFile = ParseNonEmpty(opt, v, "a file name"); }},
    {"--assets", "DIR", "folder that holds the game's data files",
     [](Options& o, std::string_view opt, std::string_view v) { o.assetsDir = ParseNonEmpty(opt, v, "a folder name"); }},
};

constexpr OptionInfo kGeneralOptions[] = {
    {"--help", "", "print this help and exit",
     [](Options& o, std::string_view, std::string_view) { o.help = true; }},
    {"--version", "", "print the version and exit",
     [](Options& o, std::string_view, std::string_view) { o.version = true; }},
};

template <std::size_t N>
const OptionInfo* FindIn(const OptionInfo (&table)[N], std::string_view name) {
    for (const OptionInfo& info : table)
        if (info.name == name) return &info;
    return nullptr;
}

const OptionInfo* Find(std::string_view name) {
    if (const OptionInfo* info = FindIn(kHeadlessOptions, name)) return info;
    if (const OptionInfo* info = FindIn(kDesktopOptions, name)) return info;
    return FindIn(kGeneralOptions, name);
}

template <std::size_t N>
void AppendGroup(std::string& out, std::string_view title, const OptionInfo (&table)[N]) {
    constexpr std::size_t kColumn = 24;
    out += title;
    out += ":\n";
    for (const OptionInfo& info : table) {
        std::string left = "  ";
        left += info.name;
        if (!info.metavar.empty()) {
            left += ' ';
            left += info.metavar;
        }
        left.append(left.size() < kColumn ? kColumn - left.size() : 1, ' ');
        out += left;
        out += info.help;
        out += '\n';
    }
}

bool StartsWithDashes(std::string_view s) { return s.size() >= 2 && s[0] == '-' && s[1] == '-'; }

}  // namespace

Options ParseCommandLine(int argc, const char* const* argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i] != nullptr ? argv[i] : "";
        if (!StartsWithDashes(arg) || arg.size() == 2) {
            if (!arg.empty() && arg[0] == '-') throw UsageError(Cat({"unknown option ", Quoted(arg)}));
            throw UsageError(Cat({"unexpected argument ", Quoted(arg), " (options start with --)"}));
        }
        std::string_view name = arg;
        std::optional<std::string_view> value;
        if (const auto eq = arg.find('='); eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        const OptionInfo* info = Find(name);
        if (info == nullptr) throw UsageError(Cat({"unknown option ", Quoted(name)}));
        if (info->metavar.empty()) {
            if (value) Fail(name, Cat({"takes no value, got ", Quoted(*value)}));
        } else if (!value) {
            // A following option is more likely a forgotten value than a file named "--dump";
            // such a name can still be given as --opt=--dump.
            if (i + 1 >= argc || argv[i + 1] == nullptr || StartsWithDashes(argv[i + 1]))
                Fail(name, Cat({"missing value ", info->metavar}));
            value = argv[++i];
        }
        info->apply(options, name, value.value_or(std::string_view{}));
    }
    return options;
}

std::string UsageText() {
    std::string out =
        "Usage: cellfall [--headless] [options]\n"
        "Options take a value as --opt VALUE or --opt=VALUE.\n\n";
    AppendGroup(out, "Headless runs", kHeadlessOptions);
    out += '\n';
    AppendGroup(out, "Desktop", kDesktopOptions);
    out += '\n';
    AppendGroup(out, "General", kGeneralOptions);
    out +=
        "\nExit status: 0 after a normal run; 2 with one line on standard error for a bad option,\n"
        "a bad script line or a bad data file.\n";
    return out;
}

}  // namespace headless
