// Input scripts: any text either parses or ends in one ScriptError line; a script that parses
// reads back, after FormatInputScript, as the same events (recordings and soak replays rely on it).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/common/InputScript.h"

namespace {

[[noreturn]] void Finding(const std::string& what) {
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    std::abort();
}

// Bit-exact: -0 and 0 are different touches to a replay that divides by them.
bool Same(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// The line number is left out: comments and blank lines do not survive formatting.
bool SameEvent(const headless::ScriptEvent& x, const headless::ScriptEvent& y) {
    return x.frame == y.frame && x.verb == y.verb && x.name == y.name && x.word == y.word && Same(x.a, y.a) &&
           Same(x.b, y.b);
}

void OneLine(const std::string& message) {
    for (const char ch : message) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) Finding("error message is not one printable line: " + message);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<headless::ScriptEvent> events;
    try {
        events = headless::ParseInputScript(text, "fuzz.txt");
    } catch (const headless::ScriptError& e) {
        OneLine(e.what());
        return 0;
    }
    const std::string formatted = headless::FormatInputScript(events);
    std::vector<headless::ScriptEvent> again;
    try {
        again = headless::ParseInputScript(formatted, "formatted.txt");
    } catch (const headless::ScriptError& e) {
        Finding(std::string("formatted script is refused: ") + e.what() + "\n" + formatted);
    }
    if (again.size() != events.size()) Finding("formatted script has a different number of events:\n" + formatted);
    for (std::size_t i = 0; i < events.size(); ++i)
        if (!SameEvent(events[i], again[i]))
            Finding("event " + std::to_string(i) + " changes when formatted and read back: '" +
                    headless::FormatEvent(events[i]) + "' became '" + headless::FormatEvent(again[i]) + "'");
    if (headless::FormatInputScript(again) != formatted) Finding("formatting is not stable:\n" + formatted);
    return 0;
}
