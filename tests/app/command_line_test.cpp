#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace std::string_literals;
using headless::Options;

Options Parse(const std::vector<std::string>& args) {
    std::vector<const char*> argv{"cellfall"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    return headless::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// Comparing every field also catches an option that writes to the wrong member.
auto Fields(const Options& o) {
    return std::tie(o.headless, o.scene, o.seed, o.fps, o.frames, o.inputFile, o.dumpFile, o.traceFile, o.storeDir,
                    o.setStore, o.offline, o.screenWidth, o.screenHeight, o.adDelay, o.recordFile, o.fullscreen,
                    o.date, o.renderer, o.screenshotFile, o.frameLogFile, o.assetsDir, o.help, o.version);
}

TEST(CommandLine, NoArgumentsGiveTheDocumentedDefaults) {
    const Options o = Parse({});
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.scene, "");
    EXPECT_EQ(o.seed, 1u);
    EXPECT_EQ(o.fps, 60);
    EXPECT_FALSE(o.frames.has_value());
    EXPECT_EQ(o.screenWidth, 1080);
    EXPECT_EQ(o.screenHeight, 1920);
    EXPECT_EQ(o.adDelay, 1.0);
    EXPECT_EQ(o.date, "");
    EXPECT_TRUE(o.setStore.empty());
}

struct GoodCase {
    std::vector<std::string> args;
    std::function<void(Options&)> expect;  // applied to the defaults
};

// Strings are assigned as std::string ("..."s): g++ 12 at -O3 reports a false -Wrestrict when
// a std::string is assigned from a short literal.
TEST(CommandLine, AcceptsEveryOptionInBothForms) {
    const std::vector<GoodCase> cases = {
        {{"--headless"}, [](Options& o) { o.headless = true; }},
        {{"--scene", "Game"}, [](Options& o) { o.scene = "Game"s; }},
        {{"--scene=Menu"}, [](Options& o) { o.scene = "Menu"s; }},
        {{"--seed", "0"}, [](Options& o) { o.seed = 0; }},
        {{"--seed=18446744073709551615"}, [](Options& o) { o.seed = 18446744073709551615u; }},
        {{"--fps", "1"}, [](Options& o) { o.fps = 1; }},
        {{"--fps=1000"}, [](Options& o) { o.fps = 1000; }},
        {{"--frames", "0"}, [](Options& o) { o.frames = 0; }},
        {{"--frames=36000"}, [](Options& o) { o.frames = 36000; }},
        {{"--frames=1000000000"}, [](Options& o) { o.frames = 1000000000; }},
        {{"--input", "-"}, [](Options& o) { o.inputFile = "-"s; }},
        {{"--input=a b.txt"}, [](Options& o) { o.inputFile = "a b.txt"s; }},
        {{"--dump", "-"}, [](Options& o) { o.dumpFile = "-"s; }},
        {{"--trace=t.jsonl"}, [](Options& o) { o.traceFile = "t.jsonl"s; }},
        {{"--store", "/tmp/s"}, [](Options& o) { o.storeDir = "/tmp/s"s; }},
        {{"--set-store", "highscore=120", "--set-store=kayit_music=-1", "--set-store", "a.b-c_9=0"},
         [](Options& o) { o.setStore = {{"highscore", 120}, {"kayit_music", -1}, {"a.b-c_9", 0}}; }},
        {{"--set-store=x=2147483647"}, [](Options& o) { o.setStore = {{"x", 2147483647}}; }},
        {{"--set-store=ends=1", "--set-store=end.x=2"}, [](Options& o) { o.setStore = {{"ends", 1}, {"end.x", 2}}; }},
        {{"--offline"}, [](Options& o) { o.offline = true; }},
        {{"--screen", "1x16384"}, [](Options& o) { o.screenWidth = 1, o.screenHeight = 16384; }},
        {{"--screen=720x1280"}, [](Options& o) { o.screenWidth = 720, o.screenHeight = 1280; }},
        {{"--ad-delay", "0"}, [](Options& o) { o.adDelay = 0; }},
        {{"--ad-delay=2.5"}, [](Options& o) { o.adDelay = 2.5; }},
        {{"--date", "2027-01-03"}, [](Options& o) { o.date = "2027-01-03"s; }},
        {{"--date=1999-12-31"}, [](Options& o) { o.date = "1999-12-31"s; }},
        {{"--record", "play.txt"}, [](Options& o) { o.recordFile = "play.txt"s; }},
        {{"--fullscreen"}, [](Options& o) { o.fullscreen = true; }},
        {{"--renderer", "software"}, [](Options& o) { o.renderer = "software"s; }},
        {{"--renderer=accelerated"}, [](Options& o) { o.renderer = "accelerated"s; }},
        {{"--screenshot", "last.png"}, [](Options& o) { o.screenshotFile = "last.png"s; }},
        {{"--frame-log=frames.txt"}, [](Options& o) { o.frameLogFile = "frames.txt"s; }},
        {{"--assets=data"}, [](Options& o) { o.assetsDir = "data"s; }},
        {{"--help"}, [](Options& o) { o.help = true; }},
        {{"--version"}, [](Options& o) { o.version = true; }},
        // A later value replaces an earlier one.
        {{"--fps", "30", "--fps=50"}, [](Options& o) { o.fps = 50; }},
        {{"--headless", "--frames", "10", "--input", "s.txt", "--dump", "-", "--offline"},
         [](Options& o) { o.headless = true, o.frames = 10, o.inputFile = "s.txt"s, o.dumpFile = "-"s, o.offline = true; }},
    };
    for (const GoodCase& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        Options expected;
        c.expect(expected);
        Options actual;
        ASSERT_NO_THROW(actual = Parse(c.args));
        EXPECT_TRUE(Fields(actual) == Fields(expected));
    }
}

struct BadCase {
    std::vector<std::string> args;
    std::string fragment;
};

TEST(CommandLine, RejectsBadArgumentsWithOneClearLine) {
    const std::vector<BadCase> cases = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--bogus=1"}, "unknown option '--bogus'"},
        {{"-h"}, "unknown option '-h'"},
        {{"--"}, "unknown option '--'"},
        {{"game"}, "unexpected argument 'game'"},
        {{"--fps"}, "--fps: missing value N"},
        {{"--renderer", "opengl"}, "--renderer: expected software or accelerated, got 'opengl'"},
        {{"--renderer="}, "--renderer: expected software or accelerated, got ''"},
        {{"--screenshot="}, "--screenshot: expected a file name"},
        {{"--frame-log", ""}, "--frame-log: expected a file name"},
        {{"--input", "--dump", "-"}, "--input: missing value FILE"},
        {{"--fps", "abc"}, "--fps: expected a whole number from 1 to 1000, got 'abc'"},
        {{"--fps", "0"}, "--fps: expected a whole number from 1 to 1000, got '0'"},
        {{"--fps=1001"}, "got '1001'"},
        {{"--fps", "60fps"}, "got '60fps'"},
        {{"--fps", " 60"}, "got ' 60'"},
        {{"--fps", "+60"}, "got '+60'"},
        {{"--fps="}, "got ''"},
        {{"--seed", "-1"}, "--seed: expected a whole number from 0 to 18446744073709551615, got '-1'"},
        {{"--seed", "18446744073709551616"}, "--seed:"},
        {{"--frames", "-1"}, "--frames: expected a whole number from 0 to 1000000000, got '-1'"},
        {{"--frames", "1000000001"}, "got '1000000001'"},
        {{"--frames=9223372036854775807"}, "got '9223372036854775807'"},
        {{"--frames", "1.5"}, "--frames:"},
        {{"--screen", "1080"}, "--screen: expected WxH with both whole numbers from 1 to 16384, got '1080'"},
        {{"--screen", "0x1920"}, "--screen:"},
        {{"--screen", "1080x16385"}, "--screen:"},
        {{"--screen", "1080x1920x3"}, "--screen:"},
        {{"--screen", "x1920"}, "--screen:"},
        {{"--ad-delay", "-0.5"}, "--ad-delay: expected a number of seconds, 0 or more, got '-0.5'"},
        {{"--ad-delay", "inf"}, "--ad-delay:"},
        {{"--ad-delay", "nan"}, "--ad-delay:"},
        {{"--ad-delay", "1s"}, "--ad-delay:"},
        {{"--date", "2027-1-3"}, "--date: expected a day as YYYY-MM-DD (month 01 to 12, day 01 to 31), got '2027-1-3'"},
        {{"--date", "2027-13-01"}, "--date:"},
        {{"--date", "2027-01-00"}, "--date:"},
        {{"--date", "2027-01-32"}, "--date:"},
        {{"--date", "2027/01/03"}, "--date:"},
        {{"--date", "20270-1-03"}, "--date:"},
        {{"--set-store", "highscore"}, "--set-store: expected KEY=INT, got 'highscore'"},
        {{"--set-store", "=5"}, "--set-store: key must be 1 to 64 characters"},
        {{"--set-store", "a b=5"}, "got 'a b'"},
        // The store file ends with "end N": a key "end" would not read back.
        {{"--set-store", "end=5"}, "--set-store: key must be 1 to 64 characters of A-Z a-z 0-9 _ . - and not 'end', got 'end'"},
        {{"--set-store", std::string(65, 'k') + "=1"}, "--set-store: key must be"},
        {{"--set-store", "score=ten"}, "--set-store: value of 'score' must be a whole number"},
        {{"--set-store", "score=2147483648"}, "got '2147483648'"},
        {{"--set-store", "score="}, "value of 'score'"},
        {{"--offline=yes"}, "--offline: takes no value, got 'yes'"},
        {{"--scene="}, "--scene: expected a scene name, got ''"},
        {{"--dump="}, "--dump: expected a file name"},
        {{"--fps", "\x01\xff"}, "got '\\x01\\xFF'"},
    };
    for (const BadCase& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        try {
            Parse(c.args);
            ADD_FAILURE() << "accepted";
        } catch (const headless::UsageError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.fragment), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
}

TEST(CommandLine, MissingValueAtTheEndDoesNotReadPastArgv) {
    const char* argv[] = {"cellfall", "--scene", nullptr};
    EXPECT_THROW(headless::ParseCommandLine(2, argv), headless::UsageError);
}

TEST(CommandLine, HelpListsEveryOption) {
    const std::string help = headless::UsageText();
    for (const char* option : {"--headless", "--scene NAME", "--seed N", "--fps N", "--frames N", "--input FILE",
                               "--dump FILE", "--trace FILE", "--store DIR", "--set-store KEY=INT", "--offline",
                               "--screen WxH", "--ad-delay S", "--date YYYY-MM-DD", "--record FILE", "--fullscreen", "--renderer KIND",
                               "--screenshot FILE", "--frame-log FILE", "--assets DIR",
                               "--help", "--version"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

}  // namespace
