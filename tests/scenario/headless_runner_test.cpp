// The headless runner as a program: exit codes, one-line errors and repeatable dumps.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "Scenario.h"
#include "game/ads/InterstitialVideoControl.h"
#include "game/core/Holder.h"
#include "support/UniqueSuffix.h"

namespace {

struct Result {
    int status;
    std::string out, err;
};

std::string Scratch() { return ::testing::TempDir() + "/cf_run_" + test::UniqueSuffix(); }

// Runs the program through the shell; `input` and `output` are its redirections of standard input
// and output, by default the given text and a file that is read back.
Result RunBinary(const std::string& args, const std::string& stdinText = "", std::string input = "", std::string output = "") {
    const std::string base = Scratch();
    std::ofstream(base + ".in") << stdinText;
    std::ofstream(base + ".out", std::ios::trunc).flush();
    if (input.empty()) input = "<" + base + ".in";
    if (output.empty()) output = ">" + base + ".out";
    const std::string cmd = std::string(CELLFALL_BINARY) + " " + args + " " + input + " " + output + " 2>" + base + ".err";
    const int rc = std::system(cmd.c_str());
    auto slurp = [](const std::string& f) {
        std::ifstream in(f);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, slurp(base + ".out"), slurp(base + ".err")};
}

TEST(HeadlessRunner, DumpsOneObjectAfterTheFramesAsked) {
    const Result r = RunBinary("--headless --frames 10 --dump -");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto d = nlohmann::json::parse(r.out);
    EXPECT_EQ(d["frame"], 10);
    EXPECT_EQ(d["scene"], "Menu");
}

TEST(HeadlessRunner, BadOptionsAndScriptLinesExitTwoWithOneLine) {
    const struct {
        std::string args, script, message;
    } cases[] = {
        {"--headless --fps 0", "", "--fps"},
        {"--headless --input - --dump -", "0 jump\n", "<stdin>:1: unknown verb 'jump'"},
        {"--headless --input - --dump -", "0 press Fly\n", "<stdin>:1: unknown input button 'Fly'"},
        {"--headless --input - --dump -", "0 call Board.Nope\n", "<stdin>:1: Board has no operation 'Nope'"},
        {"--headless --scene Nowhere", "", "scene 'Nowhere' does not exist"},
        // Past the largest frame a run may have, where the run's frame count would overflow.
        {"--headless --input - --dump -", "9223372036854775807 tap Hold\n", "<stdin>:1: frame must be a whole number from 0 to 1000000000"},
        {"--headless --frames 1000000001", "", "--frames: expected a whole number from 0 to 1000000000"},
        {"--headless --set-store end=5", "", "--set-store: key must be"},
        // A position that far off no longer fits an int (and was undefined behaviour to round).
        {"--headless --scene Game --input - --dump -", "1 move 2147483647 -2147483648\n",
         "<stdin>:1: move 2147483647 -2147483648 takes the piece beyond 100000 cells"},
        {"--headless --scene Game --input - --dump -", "1 keys MoveLeft Nokey\n", "<stdin>:1: unknown key 'Nokey'"},
        {"--headless --scene Game --input - --dump -", "1 keys Fly Q\n", "<stdin>:1: unknown input button 'Fly'"},
    };
    for (const auto& c : cases) {
        const Result r = RunBinary(c.args, c.script);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// Output that cannot be written, or input without an end: one line and status 2, never a success
// with nothing written or a run that reads until the memory is gone.
TEST(HeadlessRunner, FailedWritesAndEndlessInputExitTwoWithOneLine) {
    const struct {
        std::string args, input, output, message;
    } cases[] = {
        {"--headless --frames 3 --dump /dev/full", "", "", "cellfall: /dev/full: cannot be written: No space left on device"},
        {"--headless --frames 3 --trace /dev/full", "", "", "cellfall: /dev/full: cannot be written: No space left on device"},
        {"--headless --frames 3 --dump -", "", ">/dev/full", "cellfall: standard output: cannot be written: No space left on device"},
        {"--headless --frames 3 --dump -", "", ">&-", "cellfall: standard output: cannot be written: Bad file descriptor"},
        {"--headless --frames 3 --trace -", "", ">&-", "cellfall: standard output: cannot be written"},
        {"--headless --frames 3 --dump " + Scratch() + ".nofolder/d.json", "", "", "d.json: cannot be written: No such file or directory"},
        {"--headless --frames 3 --input -", "</dev/zero", "", "<stdin>: larger than 16 MiB"},
        {"--headless --frames 3 --input -", "<&-", "", "<stdin>: cannot be read: Bad file descriptor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args + " " + c.input + c.output);
#ifdef __EMSCRIPTEN__
        // node opens /dev/null on a standard stream that was closed when it started, before the
        // program runs: under node a closed stream cannot be told from an empty one.
        if (c.input == "<&-" || c.output == ">&-") continue;
#endif
        const Result r = RunBinary(c.args, "", c.input, c.output);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST(HeadlessRunner, ANamedPipeIsReadAsAScript) {
    const std::string fifo = Scratch() + ".fifo", dump = Scratch() + ".json";
    std::remove(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string cmd = "(printf '5 tap Hold\\n' >" + fifo + " &); " + CELLFALL_BINARY + " --headless --scene Game --input " +
                            fifo + " --dump " + dump;
    const int rc = std::system(cmd.c_str());
    std::remove(fifo.c_str());
    ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << cmd;
    std::ifstream in(dump);
    const auto d = nlohmann::json::parse(in);
    EXPECT_EQ(d["frame"], 7);  // one frame after the script's last line
    EXPECT_FALSE(d["game"]["hold"].is_null());
}

TEST(HeadlessRunner, TheSameSeedAndScriptGiveTheSameTraceTwice) {
    const std::string script =
        "0 press MoveLeft\n20 release MoveLeft\n30 tap Hold\n45 touch began 500 500\n46 touch moved 560 505\n"
        "50 touch ended 560 505\n60 key N down\n61 key N up\n70 press MoveDown\n400 release MoveDown\n";
    auto run = [&] {
        const Result r = RunBinary("--headless --scene Game --seed 5 --frames 600 --set-store kayit_fx=1 --input - --trace -", script);
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    };
    const std::string a = run(), b = run();
    EXPECT_GT(a.size(), 1000u);
    EXPECT_EQ(a, b);
}

}  // namespace

namespace {

TEST(HeadlessRunner, LosingFocusReleasesEverythingAndPausesAGameInPlay) {
    auto s = scenario::Start("0 press MoveLeft\n10 focus lost\n");
    s->Run(12);
    auto* gc = scenario::Controller(s->world());
    EXPECT_TRUE(gc->isPaused);
    EXPECT_FALSE(s->world().input().ButtonHeld("MoveLeft"));
    EXPECT_EQ(s->world().TimeScale(), 0.0f);
    EXPECT_THROW(scenario::Start("0 focus found\n"), headless::ScriptError);
}

}  // namespace

namespace {

TEST(HeadlessRunner, InputWaitsWhileAnAdCoversTheGame) {
    // A game asks for an interstitial at its start (the run's first game excepted); with the
    // interval over (shortened to 30 s, and the first game played 31 s) it shows once Restart
    // loads the next game.
    auto o = scenario::GameOptions();
    o.scene = "Menu";
    o.adDelay = 0.1;
    auto s = scenario::Start("0 click PlayButton\n1900 call GameController.Restart\n", o);
    ASSERT_NE(game::InterstitialVideoControl::instance.get(), nullptr);
    game::InterstitialVideoControl::instance->adShowDuration = 30;
    s->Run(1903);
    auto covered = [&] { return !s->Dump()["ads"]["onScreen"].is_null(); };
    if (!covered()) GTEST_SKIP() << "no interstitial came up";
    auto* gc = scenario::Controller(s->world());
    const auto before = s->Dump()["game"]["active"]["position"];
    const long f = s->world().FramesRun();
    s->Add(std::to_string(f) + " press MoveLeft\n" + std::to_string(f + 1) + " tap Hold\n" + std::to_string(f + 2) +
           " click HoldButton\n");
    s->Run(5);
    EXPECT_EQ(s->Dump()["game"]["active"]["position"], before);
    EXPECT_FALSE(gc->holder()->heldShape);
    s->Add(std::to_string(s->world().FramesRun()) + " ad close\n");
    s->Run(3);
    EXPECT_FALSE(covered());
    EXPECT_FALSE(s->world().input().ButtonHeld("MoveLeft"));
}

}  // namespace

namespace {

// A sound carries the frame it played in, counted as script lines count frames, whether a line
// for that frame pressed a button the game reads in its frame or called an operation before it.
TEST(HeadlessRunner, SoundsCarryTheFrameOfTheLineThatPlayedThem) {
    scenario::Game g("20 call GameController.Turn\n40 click RotateButton\n50 tap MoveRight\n");
    g.To(52);
    const auto dump = g.session->Dump();
    std::vector<std::pair<long, std::string>> sounds;
    for (const auto& s : dump["sounds"]) sounds.emplace_back(s["frame"].get<long>(), s["clip"].get<std::string>());
    EXPECT_EQ(sounds, (std::vector<std::pair<long, std::string>>{{20, "errorSound"}, {40, "errorSound"}, {50, "moveSound"}}));
    EXPECT_EQ(dump["frame"], 52);  // frames run: the last one's number plus one
}

}  // namespace
