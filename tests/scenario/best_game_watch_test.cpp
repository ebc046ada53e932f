// The best game is kept as it ends and played back from the menu: to exactly the state the game
// itself ended on, whatever the player presses meanwhile, at any speed and through a pause, and
// without counting as play (scores, statistics, store, analytics, ads, the game in progress).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Scenario.h"
#include "app/BestGameFile.h"
#include "app/GameInProgress.h"
#include "game/GameHooks.h"
#include "support/CapturedStderr.h"
#include "support/UniqueSuffix.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
    fs::path path = fs::temp_directory_path() / ("cellfall-best-" + test::UniqueSuffix());
    Folder() { fs::remove_all(path); }
    ~Folder() { fs::remove_all(path); }
    fs::path best() const { return path / app::BestGameFile::kFileName; }
};

headless::Options InMenu(const Folder& f) {
    auto o = scenario::GameOptions(7);
    o.scene = "Menu";
    o.storeDir = f.path.string();
    return o;
}

std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// From the menu: two rows cleared by an O piece (100 points), a few moves and turns, then pieces
// hard-dropped until the stack reaches the top.
std::string BestGameScript() {
    std::string s = "5 click PlayButton\n";
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x) s += "100 cell " + std::to_string(x) + " " + std::to_string(y) + "\n";
    s += "101 spawn ShapeO\n102 move 4 0\n103 tap HardDrop\n150 press MoveLeft\n160 release MoveLeft\n170 tap Rotate\n";
    for (int f = 200; f < 1400; f += 30) s += std::to_string(f) + " tap HardDrop\n";
    return s;
}

// Plays the best game to its end in `f`; returns the dump of the frame it ended on.
nlohmann::json PlayBestGame(const Folder& f) {
    auto s = scenario::Start(BestGameScript(), InMenu(f));
    for (int i = 0; i < 3000 && game::Phase(s->world()) != game::GamePhase::Over; ++i) s->Step();
    const nlohmann::json ended = s->Dump();
    s->Run(120);  // the panel, the scores table entered
    s->world().Quit();
    s->Close();
    return ended;
}

// Runs until the watch has played the game to its end; returns the frames it took.
long RunToTheEnd(app::HeadlessSession& s, long most = 4000) {
    long ran = 0;
    while (ran < most && !s.Dump()["watch"].value("ended", false)) {
        s.Step();
        ++ran;
    }
    return ran;
}

TEST(BestGameWatch, TheWatchedGameEndsOnTheGamesOwnStateWhateverThePlayerPresses) {
    Folder f;
    const nlohmann::json ended = PlayBestGame(f);
    ASSERT_EQ(ended["game"]["score"], 100);
    ASSERT_TRUE(fs::exists(f.best()));
    const std::string scores = Read(f.path / "scores.txt"), store = Read(f.path / "store.txt");
    const std::string analytics = Read(f.path / "analytics.jsonl");

    // Keys, held buttons and presses on the game's own controls: none of them reaches the game.
    auto s = scenario::Start("5 click WatchBestButton\n30 press MoveLeft\n31 key Left down\n40 click RightButton\n"
                             "50 click PauseButton\n60 tap HardDrop\n70 pointer down HoldButton\n80 key Up down\n",
                             InMenu(f));
    s->Run(6);
    ASSERT_EQ(s->Dump()["watch"]["watching"], true);
    const long frames = RunToTheEnd(*s);
    const nlohmann::json watched = s->Dump();
    EXPECT_EQ(watched["scene"], "Game");
    EXPECT_EQ(watched["game"], ended["game"]);
    EXPECT_EQ(watched["watch"]["score"], 100);
    EXPECT_NEAR(static_cast<double>(frames), static_cast<double>(ended["frame"].get<long>() - 6), 10);
    // No banner and no interstitial while it played; no scores, statistics or game in progress.
    EXPECT_EQ(watched["ads"]["banner"]["live"], 0);
    EXPECT_EQ(watched["ads"]["interstitial"]["shows"], 0);
    EXPECT_FALSE(fs::exists(f.path / app::GameInProgress::kFileName));
    s->Add(std::to_string(s->ran() + 30) + " key Escape down\n");
    s->Run(40);
    const nlohmann::json back = s->Dump();
    EXPECT_EQ(back["scene"], "Menu");
    EXPECT_EQ(back["watch"], (nlohmann::json{{"kept", true}, {"watching", false}}));
    EXPECT_EQ(back["scores"], watched["scores"]);
    EXPECT_EQ(back["statistics"]["games"], 1);
    s->world().Quit();
    s->Close();
    EXPECT_EQ(Read(f.path / "scores.txt"), scores);
    EXPECT_EQ(Read(f.path / "store.txt"), store);
    EXPECT_EQ(Read(f.path / "analytics.jsonl"), analytics);
    EXPECT_FALSE(fs::exists(f.best().string() + ".damaged"));
}

TEST(BestGameWatch, FourTimesAsFastAndThroughAPauseItEndsTheSameAndLeavesForTheMenu) {
    Folder f;
    const nlohmann::json ended = PlayBestGame(f);
    // 2×, then 4×; paused a while, then on; at the end the menu button.
    auto s = scenario::Start("5 click WatchBestButton\n10 click WatchSpeedButton\n20 click WatchSpeedButton\n"
                             "40 click WatchPauseButton\n",
                             InMenu(f));
    s->Run(41);
    const nlohmann::json paused = s->Dump();
    EXPECT_EQ(paused["watch"]["speed"], 4);
    EXPECT_EQ(paused["watch"]["paused"], true);
    s->Run(100);
    EXPECT_EQ(s->Dump()["game"], paused["game"]) << "a paused watch stands still";
    EXPECT_EQ(s->Dump()["frame"], paused["frame"]);
    // On with Space; the focus lost pauses the watch (not the game in it), and P goes on.
    const long at = s->ran();
    s->Add(std::to_string(at) + " key Space down\n" + std::to_string(at + 5) + " focus lost\n" + std::to_string(at + 10) +
           " key P down\n");
    s->Run(7);
    EXPECT_EQ(s->Dump()["watch"]["paused"], true);
    EXPECT_EQ(s->Dump()["game"]["paused"], paused["game"]["paused"]);
    const long frames = RunToTheEnd(*s);
    EXPECT_EQ(s->Dump()["game"], ended["game"]);
    EXPECT_LT(frames, 100 + ended["frame"].get<long>() / 3);
    ASSERT_NE(s->world().FindByName("WatchMenuButton"), nullptr);
    EXPECT_EQ(s->world().FindByName("WatchBar"), nullptr);
    s->Add(std::to_string(s->ran() + 10) + " click WatchMenuButton\n");
    s->Run(20);
    EXPECT_EQ(s->Dump()["scene"], "Menu");
    // The menu as the player left it: the watch's store was the game's, in memory only.
    EXPECT_EQ(s->Dump()["store"], scenario::Start("", InMenu(f))->Dump()["store"]);
}

TEST(BestGameWatch, TheButtonShowsOnlyWhileAGoodRecordIsKept) {
    Folder f;
    auto button = [&f] {
        auto s = scenario::Start("", InMenu(f));
        s->Run(2);
        return s->world().FindByName("WatchBestButton") != nullptr;  // found only when shown
    };
    EXPECT_FALSE(button()) << "no game kept yet";
    fs::create_directories(f.path);
    for (const char* damaged : {"cellfall best game 1\nscore x\n", "cellfall best game 1\nscore 10\ncellfall game in progress 1\nrandom 0\n",
                                "not a kept game\n"}) {
        SCOPED_TRACE(damaged);
        { std::ofstream(f.best()) << damaged; }
        fs::remove(f.best().string() + ".damaged");
        std::string said;
        {
            test::CapturedStderr err;
            EXPECT_FALSE(button());
            said = err.text();
        }
        EXPECT_NE(said.find("best game: " + f.best().string() + ":"), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_FALSE(fs::exists(f.best()));
        EXPECT_EQ(Read(f.best().string() + ".damaged"), damaged);
    }
    PlayBestGame(f);
    EXPECT_TRUE(button());
}

TEST(BestGameWatch, TwoCopiesKeepTheLargerBest) {
    Folder f;
    fs::create_directories(f.path);
    eng::Log log;
    app::BestGameFile one(f.path, log), two(f.path, log);
    app::BestGame game;
    game.record.random = {1, 2, 3, 4};
    game.record.frames = 10;
    game.record.script = "3 tap HardDrop\n";
    game.score = 300;
    EXPECT_TRUE(one.Keep(game));
    // The other copy's game of the same day ends lower, or level: the kept one stays.
    for (const int score : {200, 300}) {
        game.score = score;
        EXPECT_FALSE(two.Keep(game));
        EXPECT_EQ(two.Read()->score, 300);
    }
    game.score = 450;
    EXPECT_TRUE(two.Keep(game));
    const auto back = one.Read();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->score, 450);
    EXPECT_EQ(back->record.script, game.record.script);
    EXPECT_EQ(back->record.random, game.record.random);
}

}  // namespace
