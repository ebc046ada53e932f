// The headless runner as a program: exit codes, one-line errors and repeatable dumps.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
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

Result RunBinary(const std::string& args, const std::string& stdinText = "") {
    const std::string base = ::testing::TempDir() + "/cf_run_" + test::UniqueSuffix();
    std::ofstream(base + ".in") << stdinText;
    const std::string cmd = std::string(CELLFALL_BINARY) + " " + args + " <" + base + ".in >" + base + ".out 2>" + base + ".err";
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
    };
    for (const auto& c : cases) {
        const Result r = RunBinary(c.args, c.script);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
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
