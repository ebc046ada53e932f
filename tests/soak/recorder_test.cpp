// What a failing soak seed leaves behind: an input script, and a command line, that bring the game
// back to the very state in which the invariant broke. Tried on a rule that is broken on purpose.
#include <algorithm>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/core/Board.h"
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

    // And through the program, with the command line the report prints.
    const std::string command = soak::ReplayCommand(r, file, "");
    ASSERT_EQ(command.rfind("cellfall ", 0), 0u) << command;
    std::vector<std::string> argv{CELLFALL_BINARY};
    std::istringstream words(command.substr(9));
    for (std::string w; words >> w;) argv.push_back(w);
    const soak::ProcessResult p = soak::RunProcess(argv, 60, dir);
    ASSERT_TRUE(p.exited && p.code == 0) << p.err;
    const nlohmann::json programState = nlohmann::json::parse(p.out);
    EXPECT_EQ(programState, failedState);
    EXPECT_GT(GridCells(programState), 40);
}

bool Rename(nlohmann::json& entities, const std::string& from, const std::string& to) {
    for (nlohmann::json& e : entities) {
        if (e.value("name", "") == from) {
            e["name"] = to;
            return true;
        }
        if (e.contains("children") && Rename(e["children"], from, to)) return true;
    }
    return false;
}

// A scene may name an element so that no script line can (a name with a space): the player still
// uses it, directly, and says so at the end of the script instead of writing a line that would not
// parse. Asked for, it leaves such elements alone and stays replayable.
TEST(SoakRecorder, WhatNoScriptLineCanSayIsListedOrLeftOut) {
    const fs::path assets = fs::path(TempDir("soak-unnameable")) / "assets";
    fs::copy(CELLFALL_ASSETS, assets, fs::copy_options::recursive);
    const fs::path scene = assets / "scenes" / "Game.json";
    nlohmann::json game = nlohmann::json::parse(soak::ReadFile(scene.string()));
    ASSERT_TRUE(Rename(game["entities"], "DropButton", "Drop Button"));
    std::ofstream(scene, std::ios::trunc) << game.dump(1);

    soak::SoakOptions o;
    o.seed = 2;
    o.maxFrames = 1500;
    o.assetsDir = assets.string();
    soak::SoakResult loose, strict;
    {
        soak::SoakPlayer player(o);
        loose = player.Run();
    }
    o.scriptableOnly = true;
    {
        soak::SoakPlayer player(o);
        strict = player.Run();
    }
    ASSERT_FALSE(loose.failed()) << loose.failure;
    ASSERT_FALSE(loose.exact());
    // Which comes first hangs on the seed's draws; a press on the button must be among them.
    EXPECT_TRUE(std::any_of(loose.unscripted.begin(), loose.unscripted.end(),
                            [](const std::string& u) { return u.find("pointer down on 'Drop Button'") != std::string::npos; }))
        << loose.unscripted.front();
    const std::string script = soak::ReplayScript(loose);
    EXPECT_NE(script.find("# Not in this script"), std::string::npos);
    // Every line that is not a comment parses, so the rest of the game still replays as far as it can.
    EXPECT_NO_THROW(headless::ParseInputScript(script, "loose"));

    ASSERT_FALSE(strict.failed()) << strict.failure;
    EXPECT_TRUE(strict.exact()) << strict.unscripted.front();
}

}  // namespace
