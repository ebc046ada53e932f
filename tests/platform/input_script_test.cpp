#include "platform/common/InputScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace std::string_literals;
using headless::ScriptEvent;
using headless::Verb;

// Fields a verb does not use stay empty or zero, so comparing with such an event also shows that
// the parser left them alone. The verb decides where a word goes: a touch phase or network state
// is in word, while the ad action is in name and its on/off in word.
ScriptEvent Ev(long frame, Verb verb, std::string name = "", std::string word = "", double a = 0, double b = 0) {
    ScriptEvent e;
    e.frame = frame;
    e.verb = verb;
    e.name = std::move(name);
    e.word = std::move(word);
    e.a = a;
    e.b = b;
    return e;
}

// The tuple holds references into e, so the event must outlive the comparison. Doubles compare
// with ==, which treats -0.0 and 0.0 as equal; the round trip test therefore checks the sign
// separately.
auto Fields(const ScriptEvent& e) { return std::tie(e.frame, e.verb, e.name, e.word, e.a, e.b); }

// An accepted script gives a text without the "s.txt:" prefix, so a bad line that slips through
// fails the caller's prefix check and shows why. Exceptions of other types are not caught here.
std::string ErrorOf(const std::string& text) {
    try {
        headless::ParseInputScript(text, "s.txt");
    } catch (const headless::ScriptError& e) {
        return e.what();
    }
    return "(accepted)";
}

// The line number inside expected is not set and not compared; the test expects 1 for each of
// these single-line scripts.
struct GoodLine {
    std::string line;
    ScriptEvent expected;
};

TEST(InputScript, ParsesOneLineOfEveryVerb) {
    // Besides one line per verb, the cases cover the edges of the syntax: a digit as a key name,
    // an exponent (1e3 reads as 1000), negative touch positions, tabs and leading blanks, and a #
    // that ends a name even without a space before it.
    const std::vector<GoodLine> cases = {
        {"0 press Rotate", Ev(0, Verb::Press, "Rotate")},
        {"1 release Rotate", Ev(1, Verb::Release, "Rotate")},
        {"2 tap Drop", Ev(2, Verb::Tap, "Drop")},
        {"3 key Space down", Ev(3, Verb::Key, "Space", "down")},
        {"3 key 7 up", Ev(3, Verb::Key, "7", "up")},
        {"4 axis Horizontal -0.5", Ev(4, Verb::Axis, "Horizontal", "", -0.5)},
        {"4 axis Vertical 1", Ev(4, Verb::Axis, "Vertical", "", 1)},
        {"5 touch began 540 960.25", Ev(5, Verb::Touch, "", "began", 540, 960.25)},
        {"5 touch cancelled -3 1e3", Ev(5, Verb::Touch, "", "cancelled", -3, 1000)},
        {"6 pointer down LeftButton", Ev(6, Verb::Pointer, "LeftButton", "down")},
        {"7 click PlayButton", Ev(7, Verb::Click, "PlayButton")},
        {"8 call GameController.Turn", Ev(8, Verb::Call, "GameController.Turn")},
        {"9 network off", Ev(9, Verb::Network, "", "off")},
        {"10 fps 30", Ev(10, Verb::Fps, "", "", 30)},
        {"11 dt 0.016", Ev(11, Verb::Dt, "", "", 0.016)},
        {"11 dt 1", Ev(11, Verb::Dt, "", "", 1)},
        {"12 ad close", Ev(12, Verb::Ad, "close")},
        {"12 ad fail on", Ev(12, Verb::Ad, "fail", "on")},
        {"13 spawn ShapeL", Ev(13, Verb::Spawn, "ShapeL")},
        {"14 cell 0 19", Ev(14, Verb::Cell, "", "", 0, 19)},
        {"15 move -2 3", Ev(15, Verb::Move, "", "", -2, 3)},
        {"\t16   tap\tDrop   # trailing comment", Ev(16, Verb::Tap, "Drop")},
        {"17 tap Drop#no space before the comment", Ev(17, Verb::Tap, "Drop")},
        {"18 click Odd_Name-1/[x]", Ev(18, Verb::Click, "Odd_Name-1/[x]")},
    };
    for (const GoodLine& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<ScriptEvent> events;
        ASSERT_NO_THROW(events = headless::ParseInputScript(c.line, "s.txt"));
        // Exactly one event is required before events[0] is read. ASSERT ends the whole test, so
        // the cases after a failing one are not run.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_TRUE(Fields(events[0]) == Fields(c.expected));
        EXPECT_EQ(events[0].line, 1);
    }
}

TEST(InputScript, SkipsCommentsAndBlankLinesAndKeepsLineNumbers) {
    // The text mixes CRLF and LF endings and has skipped lines between the events, so the numbers
    // 3, 6 and 7 come out only if those lines are counted too. Two identical taps on frame 0 are
    // both kept: frames may repeat, but not go back.
    const std::string text =
        "# a replay\r\n"
        "\r\n"
        "0 tap Drop\r\n"
        "   \t\n"
        "   # indented comment\n"
        "0 tap Drop\n"
        "5 key N down";  // no final newline
    const auto events = headless::ParseInputScript(text, "s.txt");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].line, 3);
    EXPECT_EQ(events[0].name, "Drop");  // the CR of a CRLF file is not part of the name
    EXPECT_EQ(events[1].line, 6);
    EXPECT_EQ(events[2].line, 7);
    EXPECT_EQ(events[2].frame, 5);
    // A script without events is valid and gives an empty list, not an error.
    EXPECT_TRUE(headless::ParseInputScript("", "s.txt").empty());
    EXPECT_TRUE(headless::ParseInputScript("# only\n\n", "s.txt").empty());
}

// Most fragments leave out the line number; those that begin with one, such as "3: frame 3 comes
// after frame 7", pin it as well.
struct BadScript {
    std::string text;
    std::string message;  // a fragment of the error after "s.txt:"
};

TEST(InputScript, RejectsBadLinesNamingFileLineAndProblem) {
    // Numbers are tried just outside their range and far beyond it: 1000000001 is one over the
    // last frame, 99999999999999999999 does not fit 64 bits, 3000000000 does not fit a 32-bit int,
    // and 1e999 is too large for a double. The last case needs the s suffix, since a plain literal
    // converted to a string would stop at its NUL byte.
    const std::vector<BadScript> cases = {
        {"0 jump", "1: unknown verb 'jump'"},
        {"0 Tap Drop", "1: unknown verb 'Tap'"},
        {"7", "1: frame 7 has no verb"},
        {"x tap Drop", "1: frame must be a whole number from 0 to 1000000000, got 'x'"},
        {"1000000001 tap Drop", "got '1000000001'"},
        {"9223372036854775807 tap Drop", "got '9223372036854775807'"},
        {"-1 tap Drop", "got '-1'"},
        {"1.5 tap Drop", "got '1.5'"},
        {"+1 tap Drop", "got '+1'"},
        {"99999999999999999999 tap Drop", "frame must be a whole number"},
        {"7 tap A\n\n3 tap B", "3: frame 3 comes after frame 7"},
        {"0 tap", "1: 'tap' needs 1 argument (BUTTON), got 0"},
        {"0 press A B", "'press' needs 1 argument (BUTTON), got 2"},
        {"0 key Space", "'key' needs 2 arguments (KEY down/up), got 1"},
        {"0 touch began 1", "'touch' needs 3 arguments (PHASE X Y), got 2"},
        {"0 cell 1 2 3", "'cell' needs 2 arguments (X Y), got 3"},
        {"0 key Foo down", "1: unknown key 'Foo'"},
        {"0 key space down", "unknown key 'space'"},
        {"0 key Space pressed", "key state must be down or up, got 'pressed'"},
        {"0 axis Horizontal 1.5", "axis value must be from -1 to 1, got '1.5'"},
        {"0 axis Horizontal abc", "axis value must be a decimal number, got 'abc'"},
        {"0 axis Horizontal nan", "got 'nan'"},
        {"0 touch start 1 2", "touch phase must be began, moved, stationary, ended or cancelled, got 'start'"},
        {"0 touch moved 1 inf", "touch Y must be a decimal number, got 'inf'"},
        {"0 touch moved 1e999 2", "touch X must be a decimal number"},
        {"0 touch moved 12px 2", "got '12px'"},
        {"0 pointer press Button", "pointer state must be down or up, got 'press'"},
        {"0 call Turn", "'call' needs TYPE.OPERATION with exactly one dot"},
        {"0 call .Turn", "got '.Turn'"},
        {"0 call GameController.", "got 'GameController.'"},
        {"0 call A.B.C", "got 'A.B.C'"},
        {"0 network maybe", "network state must be on or off, got 'maybe'"},
        {"0 fps 0", "fps must be a whole number from 1 to 1000, got '0'"},
        {"0 fps 1001", "got '1001'"},
        {"0 fps 29.97", "got '29.97'"},
        {"0 dt 0", "dt must be above 0 and at most 1 second, got '0'"},
        {"0 dt 1.0001", "got '1.0001'"},
        {"0 dt -0.1", "got '-0.1'"},
        {"0 ad", "'ad' needs 1 or 2 arguments (close | fail on/off), got 0"},
        {"0 ad close now", "'ad close' takes no further arguments, got 1"},
        {"0 ad fail", "'ad fail' needs 1 argument (on/off), got 0"},
        {"0 ad fail on now", "'ad fail' needs 1 argument (on/off), got 2"},
        {"0 ad fail maybe", "ad fail state must be on or off, got 'maybe'"},
        {"0 ad skip", "unknown ad action 'skip' (expected close or fail)"},
        {"0 cell -1 0", "cell X must be a whole number of 0 or more, got '-1'"},
        {"0 cell 1 y", "cell Y must be a whole number of 0 or more, got 'y'"},
        {"0 move 1.5 0", "move DX must be a whole number, got '1.5'"},
        {"0 move 0 3000000000", "move DY must be a whole number, got '3000000000'"},
        {"0 spawn Shape\xC3\x89", "'spawn' KIND must be printable ASCII, got 'Shape\\xC3\\x89'"},
        {"0 click A\x7F", "'click' OBJECT must be printable ASCII"},
        {"0 tap Drop\n1 tap\x01", "2: unknown verb 'tap\\x01'"},
        {"0 tap Drop\n1 tap A\0B"s, "2: line contains a NUL byte"},
    };
    for (const BadScript& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string message = ErrorOf(c.text);
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(message.rfind("s.txt:", 0), 0u) << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        // A message has to stay on one line whatever the script contained; unprintable bytes are
        // expected as escapes such as \x01.
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
}

TEST(InputScript, EnforcesTheLineAndFileSizeLimits) {
    const std::string prefix = "0 click ";
    // The prefix is 8 characters, so 4088 more make a line of exactly 4096. The CR and LF added
    // below must not count, or this longest allowed line would be refused.
    const std::string longest = prefix + std::string(4096 - prefix.size(), 'b');
    EXPECT_EQ(headless::ParseInputScript(longest + "\r\n", "s.txt").size(), 1u);
    // The limit holds for comments too: a reader must never buffer an unbounded line.
    EXPECT_EQ(ErrorOf("0 tap A\n#" + std::string(4096, 'c')), "s.txt:2: line is 4097 characters long, more than 4096");

    // Full-length comment lines keep the parse of 16 MiB quick.
    const std::size_t limit = 16u * 1024u * 1024u;
    // With the # and the newline each comment takes 4096 bytes, and 4096 of them fill the 16777216
    // bytes exactly.
    const std::string comment = "#" + std::string(4094, 'c') + "\n";
    std::string big;
    while (big.size() + comment.size() <= limit) big += comment;
    // Pads whatever the loop left over, so the text has exactly the limit even if the comment
    // length changes. At the present length there is nothing left to pad.
    big.append(limit - big.size(), '\n');
    EXPECT_TRUE(headless::ParseInputScript(big, "s.txt").empty());
    // One byte more is over the limit. The error belongs to the file as a whole, so the expected
    // prefix has a space after the colon where a line number would stand.
    big.push_back('\n');
    const std::string message = ErrorOf(big);
    EXPECT_EQ(message.rfind("s.txt: ", 0), 0u) << message;
    EXPECT_NE(message.find("16 MiB"), std::string::npos) << message;

    // The last frame a script may name.
    EXPECT_EQ(headless::ParseInputScript("1000000000 tap A", "s.txt").at(0).frame, 1000000000);
}

TEST(InputScript, FormatWritesTheScriptFormat) {
    EXPECT_EQ(headless::FormatEvent(Ev(12, Verb::Touch, "", "began", 540, 960.5)), "12 touch began 540 960.5");
    EXPECT_EQ(headless::FormatEvent(Ev(3, Verb::Pointer, "Pause", "up")), "3 pointer up Pause");
    EXPECT_EQ(headless::FormatEvent(Ev(0, Verb::Ad, "fail", "off")), "0 ad fail off");
    EXPECT_EQ(headless::FormatEvent(Ev(0, Verb::Ad, "close")), "0 ad close");
    // FormatEvent gives a line without its end; FormatInputScript closes each one with a newline,
    // the last included. The zero of the move is written as well, since the parser insists on both
    // numbers.
    EXPECT_EQ(headless::FormatInputScript({Ev(0, Verb::Fps, "", "", 30), Ev(4, Verb::Move, "", "", -1, 0)}),
              "0 fps 30\n4 move -1 0\n");
}

TEST(InputScript, FormattedScriptsParseBackToTheSameEvents) {
    // Frames never decrease here, because the parser would refuse the text otherwise. The numbers
    // are ones that rounding would damage: 1/3 and 1/60 have no exact decimal form of reasonable
    // length, 5e-324 is the smallest positive double, -2.5e-310 is below the normal range, and
    // cell and move reach the limits of a 32-bit int.
    const std::vector<ScriptEvent> events = {
        Ev(0, Verb::Press, "Rotate"),
        Ev(0, Verb::Release, "Rotate"),
        Ev(1, Verb::Tap, "Drop"),
        Ev(1, Verb::Key, "PadLeftShoulder", "down"),
        Ev(2, Verb::Key, "0", "up"),
        Ev(2, Verb::Axis, "Horizontal", "", 1.0 / 3.0),
        Ev(2, Verb::Axis, "Vertical", "", -1),
        Ev(3, Verb::Axis, "Tiny", "", 5e-324),
        Ev(3, Verb::Axis, "Signed", "", -0.0),
        Ev(4, Verb::Touch, "", "moved", 0.1, 1919.9999999999998),
        Ev(4, Verb::Touch, "", "stationary", 1e300, -123456789.125),
        Ev(4, Verb::Touch, "", "ended", 9007199254740992.0, 1152921504606846976.0),
        Ev(4, Verb::Touch, "", "began", 1e-7, -2.5e-310),
        Ev(5, Verb::Pointer, "HoldButton", "down"),
        Ev(5, Verb::Click, "Settings!"),
        Ev(6, Verb::Call, "SoundManager.ToggleMusic"),
        Ev(6, Verb::Network, "", "on"),
        Ev(7, Verb::Fps, "", "", 1000),
        Ev(7, Verb::Dt, "", "", 1.0 / 60.0),
        Ev(7, Verb::Dt, "", "", 1e-9),
        Ev(8, Verb::Ad, "close"),
        Ev(8, Verb::Ad, "fail", "on"),
        Ev(9, Verb::Spawn, "ShapeI"),
        Ev(9, Verb::Cell, "", "", 9, 2147483647),
        Ev(headless::kMaxFrame, Verb::Move, "", "", -2147483648.0, 7),
    };
    const std::string text = headless::FormatInputScript(events);
    std::vector<ScriptEvent> parsed;
    ASSERT_NO_THROW(parsed = headless::ParseInputScript(text, "round.txt")) << text;
    // The loop indexes both lists with i, so a lost or extra event has to stop the test first.
    ASSERT_EQ(parsed.size(), events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(headless::FormatEvent(events[i]));
        EXPECT_TRUE(Fields(parsed[i]) == Fields(events[i]));
        // Needed for the axis value -0.0: if it came back as 0.0, the comparison of Fields would
        // still pass.
        EXPECT_EQ(std::signbit(parsed[i].a), std::signbit(events[i].a));
        EXPECT_EQ(parsed[i].line, static_cast<int>(i) + 1);
    }
}

}  // namespace
