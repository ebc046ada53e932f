// The short run of the shared-store check (tools/store-rounds.sh runs the long one): two copies of
// the game on one store, one scoring and one flipping switches, killed at random, round after round.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/soak/StoreRounds.h"

TEST(StoreRounds, TwoCopiesKilledAtRandomNeverLoseASavedBest) {
    // Whether a round catches a rising best or a copy writing with a lower best than the file's
    // depends on where the random kills fall against the copies' start-up, which a loaded machine
    // stretches. Every batch must pass its checks; further batches (new seeds, a new store) run
    // only until the rounds have, together, reached what they are about.
    int rises = 0, staleWriters = 0;
    for (int batch = 0; batch < 4 && (rises < 4 || staleWriters < 4); ++batch) {
        soak::StoreRoundsOptions o;
        o.rounds = 24;
        o.seed = 20261225 + batch;
        o.binary = CELLFALL_BINARY;
        o.folder = std::filesystem::path(::testing::TempDir()) /
                   ("store-rounds-" + std::to_string(::getpid()) + "-" + std::to_string(batch));
        const soak::StoreRoundsResult r = soak::RunStoreRounds(o, nullptr);
        ASSERT_EQ(r.failure, "") << "batch " << batch;
        EXPECT_EQ(r.rounds, 24);
        EXPECT_GE(r.kills, 44);  // a copy may end before its kill only by failing, and that fails the round
        rises += r.rises;
        staleWriters += r.staleWriters;
    }
    // The rounds must have reached what they are about: a best that rises, and a copy that holds
    // a lower best than the file while it writes.
    EXPECT_GE(rises, 4);
    EXPECT_GE(staleWriters, 4);
}
