// The short soak: two hundred seeded random games of the real game, every invariant checked after
// every frame. Games stop at 2000 frames here so that the sanitizer build stays well within a minute;
// the long soak (cellfall_soak, docs/testing.md) plays them to 20000.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "game/rotation/CellSteps.h"
#include "tests/soak/SoakPlayer.h"
#include "tests/soak/SoakReport.h"

namespace {

soak::SoakOptions Options(std::uint64_t seed, long maxFrames) {
    soak::SoakOptions o;
    o.seed = seed;
    o.maxFrames = maxFrames;
    o.assetsDir = CELLFALL_ASSETS;
    return o;
}

TEST(Soak, TwoHundredSeededGamesKeepEveryInvariant) {
    constexpr std::uint64_t kGames = 200;
    constexpr long kMaxFrames = 2000;
    int failures = 0, gameOvers = 0, scorings = 0, bestLevel = 1;
    long frames = 0;
    for (std::uint64_t seed = 1; seed <= kGames; ++seed) {
        const soak::SoakOptions o = Options(seed, kMaxFrames);
        soak::SoakPlayer player(o);
        const soak::SoakResult r = player.Run();
        frames += r.frames;
        gameOvers += r.gameOvers;
        scorings += r.scorings;
        bestLevel = std::max(bestLevel, r.bestLevel);
        if (r.failed() && ++failures <= 3)
            ADD_FAILURE() << soak::FailureReport(r, o, "soak-seed-" + std::to_string(seed) + ".txt", "");
    }
    EXPECT_EQ(failures, 0);
    // The soak only means something if it reached the states its invariants are about.
    EXPECT_GT(frames, 150000);
    EXPECT_GT(gameOvers, 10) << "few games ended: the invariants of a finished game were hardly seen";
    EXPECT_GT(scorings, 15) << "few rows cleared: the score rules were hardly seen";
    EXPECT_GE(bestLevel, 2) << "no game levelled up";
}

TEST(Soak, ASeedPlaysTheSameGameEveryTime) {
    auto play = [] {
        soak::SoakPlayer player(Options(11, 1500));
        const soak::SoakResult r = player.Run();
        return std::make_pair(soak::ReplayScript(r), player.session().Dump());
    };
    const auto first = play(), second = play();
    EXPECT_GT(first.first.size(), 1000u);
    EXPECT_EQ(first.first, second.first);
    EXPECT_EQ(first.second, second.second);
}

// The cells' quiet step is a shortcut only: the same games with every cell running its full step
// are the same games, frame for frame (the player decides from what it sees each frame) and in
// the end. And the shortcut is really taken: without it many more full steps run.
TEST(Soak, GamesWithAndWithoutTheCellsQuietStepAreTheSame) {
    long fullWith = 0, fullWithout = 0;
    int scorings = 0, gameOvers = 0;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        auto play = [seed](bool fullCellSteps, long& fullSteps) {
            soak::SoakOptions o = Options(seed, 2000);
            o.fullCellSteps = fullCellSteps;
            soak::SoakPlayer player(o);
            const soak::SoakResult r = player.Run();
            EXPECT_FALSE(r.failed()) << "seed " << seed << ": " << r.failure;
            const auto* steps = player.session().world().Service<game::CellSteps>();
            EXPECT_NE(steps, nullptr);
            if (steps) fullSteps += steps->fullSteps;
            return std::make_tuple(soak::ReplayScript(r), player.session().Dump(), r.scorings, r.gameOvers);
        };
        const auto shortcut = play(false, fullWith);
        const auto full = play(true, fullWithout);
        EXPECT_EQ(std::get<0>(shortcut), std::get<0>(full)) << "seed " << seed << ": the games went apart";
        EXPECT_EQ(std::get<1>(shortcut), std::get<1>(full)) << "seed " << seed << ": the dumps differ";
        scorings += std::get<2>(shortcut);
        gameOvers += std::get<3>(shortcut);
    }
    // Games that cleared rows and ended, so that landed cells stood quiet long enough to matter.
    EXPECT_GT(scorings, 0);
    EXPECT_GT(gameOvers, 0);
    EXPECT_GT(fullWith, 0);
    EXPECT_GT(fullWithout, 2 * fullWith) << "the quiet step was hardly taken: the comparison proves little";
}

}  // namespace
