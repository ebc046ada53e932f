#pragma once
// Input scripts: one event per line, "FRAME VERB ARGS...". The format is a public interface (bug
// reports and replays are kept as scripts), so verbs are only ever added, never changed.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace headless {

// The largest frame number a script line or --frames may name: about 193 days at 60 frames a
// second, and small enough that frame arithmetic never overflows, even where `long` is 32 bits.
inline constexpr long kMaxFrame = 1'000'000'000;
// A script is read whole; a larger one is refused.
inline constexpr std::size_t kMaxScriptBytes = 16u * 1024u * 1024u;

enum class Verb { Press, Release, Tap, Key, Axis, Touch, Pointer, Click, Call, Network, Focus, Fps, Dt,
                  Ad, Spawn, Cell, Move, Keys };

struct ScriptEvent {
    long frame = 0;
    int line = 0;                 // 1-based line in the file
    Verb verb{};
    std::string name;   // press/release/tap: BUTTON; key: KEY name (validated with eng::KeyFromName);
                        // axis: NAME; pointer/click: OBJECT; call: "TYPE.OPERATION"; spawn: KIND;
                        // ad: "close" or "fail"; keys: BUTTON
    std::string word;   // key: "down"/"up"; touch: phase; pointer: "down"/"up";
                        // network: "on"/"off"; focus: "lost"; ad fail: "on"/"off";
                        // keys: the button's KEY names, one space apart (empty: no keys)
    double a = 0, b = 0;  // axis VALUE (a, -1..1); touch X Y; fps N (a, 1..1000); dt SECONDS (a, >0, <= 1);
                          // cell X Y (whole numbers); move DX DY (whole numbers)
};

// The message is "FILE:LINE: what is wrong" (FILE as given), or "FILE: what is wrong" for a
// problem of the whole file; the caller prints it as the run's one error line.
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::vector<ScriptEvent> ParseInputScript(std::string_view text, const std::string& fileName);

// Writes events back in the script format, one per line, so that parsing the output gives the same
// events (recorded play, and replayable scripts of failing soak seeds). Expects events as the
// parser makes them; values it would refuse are written as they are, so the parser reports them.
std::string FormatInputScript(const std::vector<ScriptEvent>& events);
std::string FormatEvent(const ScriptEvent& e);

}  // namespace headless
