// A game in play outlives the run: the next run given the same store folder brings back the same
// game, paused; game over and the menu end it; a record that cannot be played is set aside.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Scenario.h"
#include "app/GameInProgress.h"
#include "support/UniqueSuffix.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
    fs::path path = fs::temp_directory_path() / ("cellfall-resume-" + test::UniqueSuffix());
    Folder() { fs::remove_all(path); }
    ~Folder() { fs::remove_all(path); }
    fs::path record() const { return path / app::GameInProgress::kFileName; }
};

headless::Options In(const Folder& f, const std::string& scene = "Game", std::uint64_t seed = 3) {
    auto o = scenario::GameOptions(seed);
    o.scene = scene;
    o.storeDir = f.path.string();
    return o;
}

// A run as the runner makes it: `frames` frames of `script`, then its end.
nlohmann::json PlayAndEnd(const headless::Options& o, const std::string& script, long frames) {
    auto s = scenario::Start(script, o);
    s->Run(frames);
    s->world().Quit();
    s->Close();
    return s->Dump();
}

// The next start: no scene named, so a game in the folder comes back.
std::unique_ptr<app::HeadlessSession> Restart(const Folder& f) { return scenario::Start("", In(f, "")); }

nlohmann::json GameBesidesPause(nlohmann::json dump) {
    nlohmann::json g = dump["game"];
    if (g.is_object()) g.erase("paused");
    return g;
}

std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Played {
    const char* what;
    std::string scene;
    std::string script;
    long frames;
};

TEST(GameInProgress, TheNextStartBringsBackTheSameGamePaused) {
    const Played cases[] = {
        {"moves, a held fast drop, a walk step and the hold", "Game",
         "20 tap MoveLeft\n40 tap MoveLeft\n60 key Space down\n140 key Space up\n200 tap Rotate\n260 tap MoveRight\n"
         "330 tap Hold\n400 key X down\n401 key X up\n",
         900},
        {"started from the menu, with a swipe and the drop button", "",
         "0 network on\n30 click PlayButton\n80 touch began 500 1200\n84 touch moved 250 1200\n88 touch ended 250 1200\n"
         "150 pointer down DropButton\n220 pointer up DropButton\n500 key Left down\n530 key Left up\n",
         800},
        {"paused and continued, then a second game after Restart", "Game",
         "50 tap MoveRight\n100 call GameController.TogglePause\n300 call GameController.TogglePause\n"
         "420 call GameController.Restart\n500 tap MoveLeft\n600 tap Hold\n",
         800},
        {"paused when the run ended", "Game", "30 tap MoveLeft\n200 call GameController.TogglePause\n", 400},
        {"a frame length that changes", "Game", "0 dt 0.02\n100 tap MoveLeft\n200 dt 0.01\n300 tap MoveRight\n", 600},
    };
    for (const Played& c : cases) {
        SCOPED_TRACE(c.what);
        Folder f;
        const nlohmann::json before = PlayAndEnd(In(f, c.scene), c.script, c.frames);
        ASSERT_TRUE(fs::exists(f.record()));
        auto again = Restart(f);
        const nlohmann::json after = again->Dump();
        EXPECT_EQ(after["scene"], "Game");
        EXPECT_EQ(GameBesidesPause(after), GameBesidesPause(before));
        EXPECT_EQ(after["game"]["paused"], true);
        EXPECT_EQ(after["timeScale"], 0.0);
        EXPECT_DOUBLE_EQ(after["time"].get<double>(), before["time"].get<double>());
    }
}

// Brought back, continued and cut short again: the record goes on where it stood, so a third
// start shows what one unbroken run gives.
TEST(GameInProgress, ABroughtBackGameGoesOnRecording) {
    Folder f;
    PlayAndEnd(In(f), "20 tap MoveLeft\n100 key Space down\n160 key Space up\n", 300);
    {
        // Frame 0 of this run is the game's frame 300; it starts paused, and goes on.
        auto s = Restart(f);
        s->Add("0 call GameController.TogglePause\n50 tap MoveRight\n120 tap Hold\n");
        s->Run(400);
        s->world().Quit();
        s->Close();
    }
    const nlohmann::json resumed = Restart(f)->Dump();

    Folder g;
    const nlohmann::json unbroken =
        PlayAndEnd(In(g), "20 tap MoveLeft\n100 key Space down\n160 key Space up\n300 call GameController.TogglePause\n"
                          "300 call GameController.TogglePause\n350 tap MoveRight\n420 tap Hold\n",
                   700);
    EXPECT_EQ(GameBesidesPause(resumed), GameBesidesPause(unbroken));
    EXPECT_EQ(resumed["game"]["paused"], true);
}

TEST(GameInProgress, GameOverAndTheMenuEndTheRecord) {
    {
        Folder f;
        auto s = scenario::Start("10 tap MoveLeft\n200 call GameController.TogglePause\n", In(f));
        s->Run(201);
        ASSERT_TRUE(fs::exists(f.record())) << "a pause writes the game";
        s->Add("210 call GameController.HomeButton\n");
        s->Run(20);
        EXPECT_EQ(s->Dump()["scene"], "Menu");
        EXPECT_FALSE(fs::exists(f.record()));
        s->Close();
        EXPECT_FALSE(fs::exists(f.record()));
        EXPECT_EQ(Restart(f)->Dump()["scene"], "Menu");
    }
    {
        Folder f;
        std::string stack;
        for (int y = 0; y <= 21; ++y) stack += "100 cell 4 " + std::to_string(y) + "\n100 cell 5 " + std::to_string(y) + "\n";
        auto s = scenario::Start("50 call GameController.TogglePause\n60 call GameController.TogglePause\n" + stack +
                                     "100 spawn ShapeO\n100 move 0 1\n102 pointer down DropButton\n",
                                 In(f));
        s->Run(51);
        ASSERT_TRUE(fs::exists(f.record()));
        s->Run(100);
        ASSERT_TRUE(s->Dump()["game"]["gameOver"].get<bool>());
        EXPECT_FALSE(fs::exists(f.record()));
        s->Close();
        EXPECT_EQ(Restart(f)->Dump()["scene"], "Menu");
    }
}

// A start that names its scene starts there and leaves the record for a start that does not.
TEST(GameInProgress, AStartNamingItsSceneLeavesTheRecordAlone) {
    Folder f;
    const nlohmann::json before = PlayAndEnd(In(f), "20 tap MoveLeft\n", 200);
    EXPECT_EQ(scenario::Start("", In(f, "Menu"))->Dump()["scene"], "Menu");
    ASSERT_TRUE(fs::exists(f.record()));
    EXPECT_EQ(GameBesidesPause(Restart(f)->Dump()), GameBesidesPause(before));
}

TEST(GameInProgress, ARecordThatCannotBePlayedIsSetAsideAndTheMenuComesUp) {
    Folder good;
    PlayAndEnd(In(good), "20 tap MoveLeft\n60 tap Hold\n", 200);
    const std::string text = Read(good.record());
    const auto replaceLine = [&](const std::string& start, const std::string& with) {
        const auto at = text.find(start);
        const auto end = text.find('\n', at);
        return text.substr(0, at) + with + text.substr(end);
    };
    const struct {
        const char* what;
        std::string text;
        const char* said;
    } cases[] = {
        {"not a record", "hello\n", "not a record of a game in progress"},
        {"cut short in its header", text.substr(0, text.find("frames")), "ends before its script"},
        {"another game's digest", replaceLine("check ", "check 0123456789abcdef"), "gives another game"},
        {"a bad script line", text + "205 jump\n", "jump"},
        {"a random state of zeros", replaceLine("random ", "random 00000000 00000000 00000000 00000000"), "all-zero"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folder f;
        fs::create_directories(f.path);
        std::ofstream(f.record()) << c.text;
        auto s = Restart(f);
        const nlohmann::json d = s->Dump();
        EXPECT_EQ(d["scene"], "Menu");
        EXPECT_FALSE(fs::exists(f.record()));
        fs::path aside = f.record();
        aside += ".damaged";
        EXPECT_EQ(Read(aside), c.text) << "the record is kept as it was";
        bool said = false;
        for (const auto& line : d["log"])
            if (line.get<std::string>().find(c.said) != std::string::npos) said = true;
        EXPECT_TRUE(said) << d["log"].dump();
        // The store the run found is the one it plays with: not the record's copy.
        EXPECT_FALSE(s->world().store().FilePath().empty());
    }
}

// The record is a plain input script under a short header: the replay a player or a test can read.
TEST(GameInProgress, TheRecordReadsBackAsItWasWritten) {
    app::GameRecord r;
    r.random = {1, 0xdeadbeef, 3, 0xffffffff};
    r.clock = {12.345678901234567, 12.34, 0.5f};
    r.store = {{"highscore", 120}, {"kayit_fx", 1}};
    r.frames = 4321;
    r.check = 0xfedcba9876543210ull;
    r.script = "0 network off\n10 key Left down\n12 key Left up\n";
    const app::GameRecord back = app::ParseGameRecord(app::FormatGameRecord(r), "record");
    EXPECT_EQ(back.random, r.random);
    EXPECT_EQ(back.clock.time, r.clock.time);
    EXPECT_EQ(back.clock.fixedTime, r.clock.fixedTime);
    EXPECT_EQ(back.clock.timeScale, r.clock.timeScale);
    EXPECT_EQ(back.store, r.store);
    EXPECT_EQ(back.frames, r.frames);
    EXPECT_EQ(back.check, r.check);
    EXPECT_EQ(back.script, r.script);
}

}  // namespace
