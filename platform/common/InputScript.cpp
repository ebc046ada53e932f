#include "platform/common/InputScript.h"

#include "engine/input/Key.h"
#include "engine/core/NumberText.h"
#include "platform/common/MessageText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <optional>
#include <system_error>

namespace headless {
namespace {

constexpr std::size_t kMaxLineLength = 4096;
constexpr int kMaxFps = 1000;

struct VerbInfo {
    std::string_view name;
    Verb verb;
    std::size_t args;      // `ad` has two forms and checks its own count
    std::string_view usage;
};

constexpr VerbInfo kVerbs[] = {
    {"press", Verb::Press, 1, "BUTTON"},
    {"release", Verb::Release, 1, "BUTTON"},
    {"tap", Verb::Tap, 1, "BUTTON"},
    {"key", Verb::Key, 2, "KEY down/up"},
    {"axis", Verb::Axis, 2, "NAME VALUE"},
    {"touch", Verb::Touch, 3, "PHASE X Y"},
    {"pointer", Verb::Pointer, 2, "down/up OBJECT"},
    {"click", Verb::Click, 1, "OBJECT"},
    {"call", Verb::Call, 1, "TYPE.OPERATION"},
    {"network", Verb::Network, 1, "on/off"},
    {"focus", Verb::Focus, 1, "lost"},
    {"fps", Verb::Fps, 1, "N"},
    {"dt", Verb::Dt, 1, "SECONDS"},
    {"ad", Verb::Ad, 0, "close | fail on/off"},
    {"spawn", Verb::Spawn, 1, "KIND"},
    {"cell", Verb::Cell, 2, "X Y"},
    {"move", Verb::Move, 2, "DX DY"},
    {"keys", Verb::Keys, 0, "BUTTON KEY..."},
};

const VerbInfo* FindVerb(std::string_view name) {
    for (const VerbInfo& info : kVerbs)
        if (info.name == name) return &info;
    return nullptr;
}

std::string_view VerbName(Verb verb) {
    for (const VerbInfo& info : kVerbs)
        if (info.verb == verb) return info.name;
    return "?";
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::vector<std::string_view> SplitTokens(std::string_view line) {
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !IsBlank(line[i])) ++i;
        if (i > start) tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

// from_chars: no locale, no '+', and the token must be the whole number ("3x" and "1.0" are not
// frames), so a typo is reported rather than read as something else.
template <typename T>
std::optional<T> ParseWhole(std::string_view s) {
    T value{};
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, value);
    if (ec != std::errc{} || ptr != end) return std::nullopt;
    return value;
}

std::optional<double> ParseDecimal(std::string_view s) { return eng::ParseDecimalText(s); }

[[noreturn]] void FailAt(const std::string& file, int line, const std::string& what) {
    throw ScriptError(Cat({file, ":", std::to_string(line), ": ", what}));
}

// Reads one event line; every failure names the file and line.
class LineReader {
public:
    LineReader(const std::string& file, int line, const std::vector<std::string_view>& tokens)
        : file_(file), line_(line), tokens_(tokens) {}

    [[noreturn]] void Fail(const std::string& what) const { FailAt(file_, line_, what); }

    long Frame() const {
        const auto frame = ParseWhole<long>(tokens_[0]);
        if (!frame || *frame < 0 || *frame > kMaxFrame)
            Fail(Cat({"frame must be a whole number from 0 to ", std::to_string(kMaxFrame), ", got ", Quoted(tokens_[0])}));
        return *frame;
    }

    ScriptEvent Event(long frame) const {
        if (tokens_.size() < 2) Fail(Cat({"frame ", std::to_string(frame), " has no verb"}));
        const VerbInfo* info = FindVerb(tokens_[1]);
        if (info == nullptr) Fail(Cat({"unknown verb ", Quoted(tokens_[1])}));
        ScriptEvent e;
        e.frame = frame;
        e.line = line_;
        e.verb = info->verb;
        if (info->verb != Verb::Ad && info->verb != Verb::Keys) NeedArgs(info->name, info->usage, info->args);
        Arguments(*info, e);
        return e;
    }

private:
    std::size_t ArgCount() const { return tokens_.size() - 2; }
    std::string_view Arg(std::size_t i) const { return tokens_[i + 2]; }

    void NeedArgs(std::string_view verb, std::string_view usage, std::size_t count) const {
        if (ArgCount() == count) return;
        Fail(Cat({"'", verb, "' needs ", std::to_string(count), count == 1 ? " argument (" : " arguments (", usage,
                  "), got ", std::to_string(ArgCount())}));
    }

    std::string Name(std::size_t i, std::string_view verb, std::string_view what) const {
        const std::string_view token = Arg(i);
        for (const char ch : token) {
            const auto c = static_cast<unsigned char>(ch);
            if (c <= 0x20 || c >= 0x7F)
                Fail(Cat({"'", verb, "' ", what, " must be printable ASCII, got ", Quoted(token)}));
        }
        return std::string(token);
    }

    std::string OneOf(std::size_t i, std::initializer_list<std::string_view> words, const std::string& what) const {
        const std::string_view token = Arg(i);
        for (const std::string_view w : words)
            if (token == w) return std::string(token);
        std::string expected;
        std::size_t n = 0;
        for (const std::string_view w : words) {
            if (n > 0) expected += (n + 1 == words.size()) ? " or " : ", ";
            expected += w;
            ++n;
        }
        Fail(Cat({what, " must be ", expected, ", got ", Quoted(token)}));
    }

    double Decimal(std::size_t i, const std::string& what) const {
        const auto value = ParseDecimal(Arg(i));
        if (!value) Fail(Cat({what, " must be a decimal number, got ", Quoted(Arg(i))}));
        return *value;
    }

    double Whole(std::size_t i, const std::string& what, int lo) const {
        const auto value = ParseWhole<int>(Arg(i));
        if (!value || *value < lo) {
            const std::string range =
                lo == std::numeric_limits<int>::min() ? std::string() : Cat({" of ", std::to_string(lo), " or more"});
            Fail(Cat({what, " must be a whole number", range, ", got ", Quoted(Arg(i))}));
        }
        return *value;
    }

    void Arguments(const VerbInfo& info, ScriptEvent& e) const {
        switch (info.verb) {
        case Verb::Press:
        case Verb::Release:
        case Verb::Tap:
            e.name = Name(0, info.name, "BUTTON");
            break;
        case Verb::Click:
            e.name = Name(0, info.name, "OBJECT");
            break;
        case Verb::Spawn:
            e.name = Name(0, info.name, "KIND");
            break;
        case Verb::Call: {
            e.name = Name(0, info.name, "TYPE.OPERATION");
            const auto dot = e.name.find('.');
            if (dot == std::string::npos || dot == 0 || dot + 1 == e.name.size() ||
                e.name.find('.', dot + 1) != std::string::npos)
                Fail(Cat({"'call' needs TYPE.OPERATION with exactly one dot between two names, got ", Quoted(e.name)}));
            break;
        }
        case Verb::Key:
            if (!eng::KeyFromName(Arg(0))) Fail(Cat({"unknown key ", Quoted(Arg(0))}));
            e.name = std::string(Arg(0));
            e.word = OneOf(1, {"down", "up"}, "key state");
            break;
        case Verb::Axis: {
            e.name = Name(0, info.name, "NAME");
            e.a = Decimal(1, "axis value");
            if (e.a < -1 || e.a > 1) Fail(Cat({"axis value must be from -1 to 1, got ", Quoted(Arg(1))}));
            break;
        }
        case Verb::Touch:
            e.word = OneOf(0, {"began", "moved", "stationary", "ended", "cancelled"}, "touch phase");
            e.a = Decimal(1, "touch X");
            e.b = Decimal(2, "touch Y");
            break;
        case Verb::Pointer:
            e.word = OneOf(0, {"down", "up"}, "pointer state");
            e.name = Name(1, info.name, "OBJECT");
            break;
        case Verb::Network:
            e.word = OneOf(0, {"on", "off"}, "network state");
            break;
        case Verb::Focus:
            e.word = OneOf(0, {"lost"}, "focus state");
            break;
        case Verb::Fps: {
            const auto fps = ParseWhole<int>(Arg(0));
            if (!fps || *fps < 1 || *fps > kMaxFps)
                Fail(Cat({"fps must be a whole number from 1 to ", std::to_string(kMaxFps), ", got ", Quoted(Arg(0))}));
            e.a = *fps;
            break;
        }
        case Verb::Dt:
            e.a = Decimal(0, "dt");
            if (e.a <= 0 || e.a > 1) Fail(Cat({"dt must be above 0 and at most 1 second, got ", Quoted(Arg(0))}));
            break;
        case Verb::Ad:
            AdArguments(e);
            break;
        case Verb::Cell:
            // Grid slots start at 0; the far edge depends on the board, which the runner checks.
            e.a = Whole(0, "cell X", 0);
            e.b = Whole(1, "cell Y", 0);
            break;
        case Verb::Move:
            e.a = Whole(0, "move DX", std::numeric_limits<int>::min());
            e.b = Whole(1, "move DY", std::numeric_limits<int>::min());
            break;
        case Verb::Keys:
            if (ArgCount() == 0) Fail("'keys' needs a BUTTON and its KEY names (none: the button has no keys), got nothing");
            e.name = Name(0, info.name, "BUTTON");
            for (std::size_t i = 1; i < ArgCount(); ++i) {
                if (!eng::KeyFromName(Arg(i))) Fail(Cat({"unknown key ", Quoted(Arg(i))}));
                if (!e.word.empty()) e.word += ' ';
                e.word += Arg(i);
            }
            break;
        }
    }

    void AdArguments(ScriptEvent& e) const {
        if (ArgCount() == 0) Fail("'ad' needs 1 or 2 arguments (close | fail on/off), got 0");
        if (Arg(0) == "close") {
            if (ArgCount() != 1)
                Fail(Cat({"'ad close' takes no further arguments, got ", std::to_string(ArgCount() - 1)}));
            e.name = "close";
        } else if (Arg(0) == "fail") {
            if (ArgCount() != 2)
                Fail(Cat({"'ad fail' needs 1 argument (on/off), got ", std::to_string(ArgCount() - 1)}));
            e.name = "fail";
            e.word = OneOf(1, {"on", "off"}, "ad fail state");
        } else {
            Fail(Cat({"unknown ad action ", Quoted(Arg(0)), " (expected close or fail)"}));
        }
    }

    const std::string& file_;
    int line_;
    const std::vector<std::string_view>& tokens_;
};

// Whole values print without a fraction so scripts stay readable ("540 960", not "5.4e+02");
// anything else takes the shortest form that reads back to the same double.
std::string FormatNumber(double v) {
    constexpr double kExactIntegerLimit = 9007199254740992.0;  // 2^53
    if (v == 0) return std::signbit(v) ? "-0" : "0";
    if (std::isfinite(v) && std::trunc(v) == v && std::fabs(v) < kExactIntegerLimit)
        return std::to_string(static_cast<long long>(v));
    return eng::FormatShortestDecimal(v);
}

// Lines with something before any '#': as many events as a good script has. Reserving them at
// once keeps a long script's parse from holding two copies of its events while the list grows.
std::size_t CountEventLines(std::string_view text) {
    std::size_t count = 0;
    bool seen = false, comment = false;
    for (const char c : text) {
        if (c == '\n') {
            count += seen ? 1 : 0;
            seen = comment = false;
        } else if (c == '#') {
            comment = true;
        } else if (!comment && !IsBlank(c)) {
            seen = true;
        }
    }
    return count + (seen ? 1 : 0);
}

}  // namespace

std::vector<ScriptEvent> ParseInputScript(std::string_view text, const std::string& fileName) {
    if (text.size() > kMaxScriptBytes)
        throw ScriptError(
            Cat({fileName, ": script is ", std::to_string(text.size()), " bytes, more than the 16 MiB a script may have"}));
    std::vector<ScriptEvent> events;
    events.reserve(CountEventLines(text));
    int lineNumber = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t newline = text.find('\n', pos);
        const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        if (line.size() > kMaxLineLength)
            FailAt(fileName, lineNumber,
                   Cat({"line is ", std::to_string(line.size()), " characters long, more than ",
                        std::to_string(kMaxLineLength)}));
        if (line.find('\0') != std::string_view::npos) FailAt(fileName, lineNumber, "line contains a NUL byte");

        if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const std::vector<std::string_view> tokens = SplitTokens(line);
        if (tokens.empty()) continue;

        const LineReader reader(fileName, lineNumber, tokens);
        const long frame = reader.Frame();
        if (!events.empty() && frame < events.back().frame)
            reader.Fail(Cat({"frame ", std::to_string(frame), " comes after frame ", std::to_string(events.back().frame)}));
        events.push_back(reader.Event(frame));
    }
    return events;
}

std::string FormatEvent(const ScriptEvent& e) {
    std::string out = std::to_string(e.frame);
    out += ' ';
    out += VerbName(e.verb);
    const auto add = [&out](std::string_view s) {
        out += ' ';
        out += s;
    };
    switch (e.verb) {
    case Verb::Press:
    case Verb::Release:
    case Verb::Tap:
    case Verb::Click:
    case Verb::Call:
    case Verb::Spawn:
        add(e.name);
        break;
    case Verb::Key:
        add(e.name);
        add(e.word);
        break;
    case Verb::Axis:
        add(e.name);
        add(FormatNumber(e.a));
        break;
    case Verb::Touch:
        add(e.word);
        add(FormatNumber(e.a));
        add(FormatNumber(e.b));
        break;
    case Verb::Pointer:
        add(e.word);
        add(e.name);
        break;
    case Verb::Network:
    case Verb::Focus:
        add(e.word);
        break;
    case Verb::Fps:
    case Verb::Dt:
        add(FormatNumber(e.a));
        break;
    case Verb::Ad:
        add(e.name);
        if (e.name == "fail") add(e.word);
        break;
    case Verb::Cell:
    case Verb::Move:
        add(FormatNumber(e.a));
        add(FormatNumber(e.b));
        break;
    case Verb::Keys:
        add(e.name);
        if (!e.word.empty()) add(e.word);
        break;
    }
    return out;
}

std::string FormatInputScript(const std::vector<ScriptEvent>& events) {
    std::string out;
    for (const ScriptEvent& e : events) {
        out += FormatEvent(e);
        out += '\n';
    }
    return out;
}

}  // namespace headless
