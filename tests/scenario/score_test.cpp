// Score, lines and levels in the real game: the line table times the level, the level-up rule,
// the fall interval each level brings, the best score in the store with the badge at game over,
// and what the store and the sound switches hold on a first run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Scenario.h"
#include "game/core/ScoreManager.h"
#include "game/frontend/SoundManager.h"

namespace {

constexpr double kFrame = 1.0 / 60;

std::string FileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Play : scenario::Game {
    explicit Play(const std::string& script, std::vector<std::pair<std::string, int>> store = {{"kayit_fx", 1}})
        : Game(script, Stored(std::move(store))) {}
    static headless::Options Stored(std::vector<std::pair<std::string, int>> store) {
        auto o = scenario::GameOptions();
        o.setStore = std::move(store);
        return o;
    }
    game::ScoreManager& score() { return *gc->scoreManager(); }
    int Count(const std::string& clip) {
        int n = 0;
        for (const auto& s : world().Sounds()) n += s.clip == clip ? 1 : 0;
        return n;
    }
};

// Row 0 waits for an O in columns 4 and 5; the O stands right above it and lands at `frame`
// (before 37, when gravity would land it).
std::string OneRowAt(long frame) {
    std::string s;
    for (int x : {0, 1, 2, 3, 6, 7, 8, 9}) s += "0 cell " + std::to_string(x) + " 0\n";
    return s + "0 spawn ShapeO\n0 move 0 -23\n" + std::to_string(frame) + " tap MoveDown\n";
}

TEST(Score, TheLineTableTimesTheLevelWithTheRowCountClampedToOneToFour) {
    Play p("");
    p.To(1);
    game::ScoreManager& sm = p.score();
    const struct {
        int level, rows, points, linesTaken;
    } cases[] = {{1, 1, 40, 1},     {1, 2, 100, 2},  {1, 3, 300, 3}, {1, 4, 1200, 4},
                 {3, 4, 3600, 4},   {2, 5, 2400, 4}, {1, 0, 40, 1},  {7, 2, 700, 2}};
    for (const auto& c : cases) {
        sm.linesPerLevel = 100;  // far from a level-up
        sm.Reset();
        sm.level = c.level;
        const int before = sm.score();
        sm.ScoreLines(c.rows);
        EXPECT_EQ(sm.score() - before, c.points) << c.rows << " rows at level " << c.level;
        EXPECT_EQ(sm.lines(), 101 - c.linesTaken);
        EXPECT_FALSE(sm.didLevelUp);
    }
    EXPECT_EQ(sm.scoreText->text, game::ScoreManager::PadZero(sm.score(), 5));
    EXPECT_EQ(game::ScoreManager::PadZero(7, 5), "00007");
    EXPECT_EQ(game::ScoreManager::PadZero(1234, 5), "01234");
    EXPECT_EQ(game::ScoreManager::PadZero(123456, 5), "123456");
}

TEST(Score, EachLevelNeedsTwiceItsNumberPlusOneLinesAndSurplusLinesAreDropped) {
    Play p("");
    p.To(1);
    game::ScoreManager& sm = p.score();
    ASSERT_EQ(sm.level, 1);
    ASSERT_EQ(sm.lines(), 3);
    const struct {
        int rows, level, lines;
        bool up;
    } steps[] = {{2, 1, 1, false}, {1, 2, 5, true}, {4, 2, 1, false}, {4, 3, 7, true}, {1, 3, 6, false}};
    for (const auto& s : steps) {
        sm.ScoreLines(s.rows);
        EXPECT_EQ(sm.level, s.level);
        EXPECT_EQ(sm.lines(), s.lines);
        EXPECT_EQ(sm.didLevelUp, s.up);
    }
    EXPECT_EQ(sm.levelText->text, "3");
    EXPECT_EQ(sm.linesText->text, "6");
}

TEST(Score, ALevelUpAtALandingSetsTheFallIntervalOfTheNewLevel) {
    const struct {
        int reached;
        float interval;
    } cases[] = {{2, 0.275f}, {4, 0.15f}, {5, 0.17f}, {10, 0.15f}, {11, 0.18f}, {12, 0.18f}};
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.reached));
        Play p(OneRowAt(5));
        p.To(1);
        // One line short of the level to reach.
        p.score().linesPerLevel = 0;
        p.score().level = c.reached - 2;
        p.score().LevelUp();
        ASSERT_EQ(p.score().lines(), 1);
        p.To(6);
        EXPECT_EQ(p.score().level, c.reached);
        EXPECT_FLOAT_EQ(p.gc->dropIntervalModded, c.interval);
        EXPECT_EQ(p.Count("levelUpVocalClip"), 1);
        // The next piece falls at the new pace once the step due from the old one has come.
        p.To(6 + 45);
        std::vector<long> falls;
        float y = p.piece().entity().Position().y;
        for (long f = 51; f < 120 && falls.size() < 3; ++f) {
            p.To(f + 1);
            if (p.piece().entity().Position().y < y) falls.push_back(f);
            y = p.piece().entity().Position().y;
        }
        ASSERT_EQ(falls.size(), 3u);
        for (std::size_t i = 1; i < falls.size(); ++i) {
            EXPECT_GE(static_cast<double>(falls[i] - falls[i - 1]) * kFrame, c.interval - 1e-6);
            EXPECT_LE(static_cast<double>(falls[i] - falls[i - 1]) * kFrame, c.interval + kFrame + 1e-6);
        }
    }
}

TEST(Score, TheBestScoreIsStoredAndTheBadgeShowsOnlyForANewBest) {
    const struct {
        std::optional<int> stored;
        int best;
        bool badge;
    } cases[] = {{std::nullopt, 40, true}, {30, 40, true}, {40, 40, false}, {5000, 5000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "nothing stored");
        std::vector<std::pair<std::string, int>> store = {{"kayit_fx", 1}};
        if (c.stored) store.emplace_back("highscore", *c.stored);
        // 40 points at frame 5, then an O comes to rest on cells in row 21: game over.
        Play p(OneRowAt(5) + "40 cell 4 21\n40 cell 5 21\n40 spawn ShapeO\n40 press MoveDown\n", store);
        p.To(12);
        game::ScoreManager& sm = p.score();
        EXPECT_EQ(sm.lasthscore, c.stored.value_or(0));
        // The best follows the score during the game, on the label and in the store.
        EXPECT_EQ(sm.highscore, c.best);
        EXPECT_EQ(sm.hscoreText->text, game::ScoreManager::PadZero(c.best, 5));
        EXPECT_EQ(p.world().store().Get("highscore", -1), c.best);
        p.To(60);
        ASSERT_TRUE(p.gc->gameOver());
        EXPECT_EQ(p.gc->cupbest->activeSelf(), c.badge);
        EXPECT_EQ(p.Count("bestscoreSound"), c.badge ? 1 : 0);
        EXPECT_EQ(p.Count("gameOverSound"), 1);
        EXPECT_EQ(sm.scoreText1->text, "00040");
        EXPECT_EQ(sm.hscoreText1->text, game::ScoreManager::PadZero(c.best, 5));
        EXPECT_EQ(p.session->Dump()["store"]["highscore"], c.best);
    }
}

TEST(Score, TheStoreFileIsWrittenOnlyWhenAValueChanges) {
    Play p(OneRowAt(30));
    p.To(3);
    const std::size_t atStart = p.world().store().WriteCount();
    EXPECT_GE(atStart, 1u);
    p.To(30);
    EXPECT_EQ(p.world().store().WriteCount(), atStart);  // a fixed step every 0.02 s, nothing new
    p.To(32);
    EXPECT_EQ(p.score().highscore, 40);
    EXPECT_EQ(p.world().store().WriteCount(), atStart + 1);
    p.To(150);
    EXPECT_EQ(p.world().store().WriteCount(), atStart + 1);
}

// Another copy of the game on the same store saves a higher best while this one plays: this copy
// learns it at its next write, shows it and plays on to beat it, and does not go back to the
// file at every fixed step to put its own lower best over it.
TEST(Score, ABestSavedByAnotherCopyIsTakenUpOnce) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / ("score-share-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    auto o = Play::Stored({{"kayit_fx", 1}, {"highscore", 20}});
    o.storeDir = dir.string();
    // 40 points at frame 5 beat this copy's 20 but not the other's 7000; game over by frame 60.
    scenario::Game p(OneRowAt(5) + "40 cell 4 21\n40 cell 5 21\n40 spawn ShapeO\n40 press MoveDown\n", o);
    p.To(2);
    eng::Log log;
    eng::Store other;
    ASSERT_TRUE(other.Open(dir, log));
    other.KeepLargest("highscore");
    other.Set("highscore", 7000);
    ASSERT_TRUE(other.Flush());
    p.world().store().Set("kayit_music", 1);  // this copy writes next: its merge brings the 7000 in
    p.To(4);
    eng::Store& store = p.world().store();
    EXPECT_EQ(store.Get("highscore"), 7000);
    const std::size_t reads = store.ReadCount(), writes = store.WriteCount();
    p.To(60);  // fifty fixed steps, the 40 points and the game over
    EXPECT_EQ(store.ReadCount(), reads) << "the store was read again with nothing new to write";
    EXPECT_EQ(store.WriteCount(), writes);
    game::ScoreManager& sm = *p.gc->scoreManager();
    EXPECT_EQ(sm.hscoreText->text, "07000");
    ASSERT_TRUE(p.gc->gameOver());
    EXPECT_FALSE(p.gc->cupbest->activeSelf()) << "40 is no new best beside the other copy's 7000";
    EXPECT_EQ(eng::Store::Parse(FileText(dir / "store.txt"), nullptr),
              (eng::Store::ValueMap{{"highscore", 7000}, {"kayit_fx", 1}, {"kayit_music", 1}}));
    std::filesystem::remove_all(dir);
}

TEST(Score, AFirstRunStoresBothSoundSwitchesOffAndPlaysNothing) {
    const struct {
        std::vector<std::pair<std::string, int>> store;
        bool on;
    } cases[] = {{{}, false}, {{{"kayit_music", 1}, {"kayit_fx", 1}}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.on ? "both stored on" : "empty store");
        Play p(OneRowAt(30) + "40 tap MoveLeft\n", c.store);
        p.To(2);
        // The best score's key is there from the first physics step on.
        const auto store = p.session->Dump()["store"];
        EXPECT_EQ(store, (nlohmann::json{{"highscore", 0}, {"kayit_fx", c.on ? 1 : 0}, {"kayit_music", c.on ? 1 : 0}}));
        p.To(60);
        auto* sound = p.world().FindComponent<game::SoundManager>();
        ASSERT_EQ(p.gc->soundManager(), sound);  // the controller plays through the scene's one
        EXPECT_EQ(sound->fxEnabled, c.on);
        EXPECT_EQ(sound->musicEnabled, c.on);
        EXPECT_EQ(p.session->Dump()["music"]["playing"], c.on);
        EXPECT_EQ(p.world().Sounds().empty(), !c.on);
        EXPECT_EQ(p.score().score(), 40);  // the landing and the move happened all the same
    }
}

}  // namespace
