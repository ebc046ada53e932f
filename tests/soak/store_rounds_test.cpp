// The short run of the shared-store check (tools/store-rounds.sh runs the long one): two copies of
// the game on one store, one scoring and one flipping switches, killed at random, round after round.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/soak/StoreRounds.h"

TEST(StoreRounds, TwoCopiesKilledAtRandomNeverLoseASavedBest) {
    soak::StoreRoundsOptions o;
    o.rounds = 24;
    o.seed = 20261225;
    o.binary = CELLFALL_BINARY;
    o.folder = std::filesystem::path(::testing::TempDir()) / ("store-rounds-" + std::to_string(::getpid()));
    const soak::StoreRoundsResult r = soak::RunStoreRounds(o, nullptr);
    ASSERT_EQ(r.failure, "");
    EXPECT_EQ(r.rounds, 24);
    EXPECT_GE(r.kills, 44);  // a copy may end before its kill only by failing, and that fails the round
    // The rounds must have reached what they are about: a best that rises, and a copy that holds
    // a lower best than the file while it writes.
    EXPECT_GE(r.rises, 4);
    EXPECT_GE(r.staleWriters, 4);
}
