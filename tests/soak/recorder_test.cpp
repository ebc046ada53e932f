// What a failing soak seed leaves behind: an input script, and a command line, that bring the game
// back to the very state in which the invariant broke. Tried on a rule that is broken on purpose.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/core/Board.h"
#include "game/input/TouchController.h"
#include "tests/soak/Process.h"
#include "tests/soak/SoakPlayer.h"
#include "tests/soak/SoakReport.h"

namespace {

namespace fs = std::filesystem;

std::string TempDir(const std::string& name) {
    const fs::path dir = fs::path(::testing::TempDir()) / (name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

int GridCells(const nlohmann::json& dump) {
    int n = 0;
    if (dump["game"].is_object())
        for (const auto& row : dump["game"]["grid"])
            for (char c : row.get<std::string>()) n += c == '#';
    return n;
}

// Deliberately wrong: every game lands more than forty cells sooner or later.
std::string AtMostFortyCells(eng::World& w) {
    int n = 0;
    if (const auto* board = w.FindComponent<game::Board>())
        for (int x = 0; x < board->width; ++x)
            for (int y = 0; y < board->height; ++y) n += board->At(x, y) != nullptr;
    return n > 40 ? "deliberately broken: the grid holds " + std::to_string(n) + " cells" : std::string();
}

constexpr const char* kVerbs[] = {" press ", " release ", " tap ", " key ", " touch ", " pointer ", " click ", " call "};

bool UsesEveryVerb(const std::string& script) {
    for (const char* verb : kVerbs)
        if (script.find(verb) == std::string::npos) return false;
    return true;
}

TEST(SoakRecorder, AFailingSeedPrintsAScriptAndACommandThatReplayToTheSameState) {
    soak::SoakOptions o;
    o.maxFrames = 6000;
    o.assetsDir = CELLFALL_ASSETS;
    o.scriptableOnly = true;

    // The first seed whose failing game gives every kind of input and restarts once, so that the
    // replay below proves each of them.
    nlohmann::json failedState;
    soak::SoakResult r;
    for (o.seed = 1; o.seed <= 40; ++o.seed) {
        soak::SoakPlayer player(o);
        player.AddRule(AtMostFortyCells);
        r = player.Run();
        if (r.failed() && r.games >= 2 && UsesEveryVerb(soak::ReplayScript(r))) {
            failedState = player.session().Dump();
            break;
        }
    }
    ASSERT_LE(o.seed, 40u) << "no seed gave a failing game with every kind of input";
    EXPECT_NE(r.failure.find("deliberately broken"), std::string::npos) << r.failure;
    ASSERT_TRUE(r.exact()) << r.unscripted.front();
    EXPECT_EQ(r.frames, r.failFrame + 1);

    const std::string dir = TempDir("soak-recorder");
    const std::string file = dir + "/replay.txt";
    const std::string script = soak::ReplayScript(r);
    std::ofstream(file) << script;
    const std::string report = soak::FailureReport(r, o, file, "");
    EXPECT_NE(report.find("seed " + std::to_string(o.seed)), std::string::npos);
    EXPECT_NE(report.find(script), std::string::npos);

    // The script is the recorded events, and nothing else.
    EXPECT_EQ(headless::FormatInputScript(headless::ParseInputScript(script, file)), headless::FormatInputScript(r.events));

    // In this process: a plain session fed the script.
    {
        app::HeadlessSession replay(soak::SoakPlayer::SessionOptions(o), script, file);
        replay.Run(r.frames);
        EXPECT_EQ(replay.Dump(), failedState);
    }
    game::TouchController::ClearForTests();

    // And through the program, with the command line the report prints.
    const std::string command = soak::ReplayCommand(r, file, "");
    ASSERT_EQ(command.rfind("cellfall ", 0), 0u) << command;
    std::vector<std::string> argv{CELLFALL_BINARY};
    std::istringstream words(command.substr(9));
    for (std::string w; words >> w;) argv.push_back(w);
    const soak::ProcessResult p = soak::RunProcess(argv, 60, dir);
    ASSERT_TRUE(p.exited && p.code == 0) << p.err;
    const nlohmann::json programState = nlohmann::json::parse(p.out);
    EXPECT_EQ(programState["frame"], failedState["frame"]);
    EXPECT_EQ(programState["game"], failedState["game"]);
    EXPECT_EQ(programState["store"], failedState["store"]);
    EXPECT_EQ(programState["sounds"], failedState["sounds"]);
    EXPECT_GT(GridCells(programState), 40);
}

}  // namespace
