// The benchmark boards are what the figures claim: fifty real pieces that keep their rotation
// components, no complete row, and a falling piece that never lands while frames are measured.
#include <gtest/gtest.h>

#include <stdexcept>

#include "bench/BoardRig.h"
#include "game/rotation/Block.h"

namespace {

TEST(BoardRig, FullBoardIsFiftyLandedPiecesWithNoCompleteRow) {
    bench::BoardRig rig(bench::BoardKind::Full, CELLFALL_BENCH_ASSETS);
    EXPECT_EQ(bench::FullBoardPlacements().size(), 50u);
    EXPECT_EQ(rig.LandedCells(), 198);
    EXPECT_EQ(rig.HighestLandedRow(), 21);
    EXPECT_EQ(rig.CompleteRows(), 0);
    // One Block per landed piece, besides the falling, the three queued and the ghost piece.
    EXPECT_EQ(rig.world().FindComponents<game::Block>().size(), 50u + 5u);
}

TEST(BoardRig, MeasuredFramesNeverLandThePiece) {
    for (bench::BoardKind kind : {bench::BoardKind::Empty, bench::BoardKind::Full}) {
        SCOPED_TRACE(bench::BoardKindName(kind));
        bench::BoardRig rig(kind, CELLFALL_BENCH_ASSETS);
        const int cells = rig.LandedCells();
        rig.Run(3000);  // fifty seconds: a piece left alone lands within about fifteen
        EXPECT_EQ(rig.Landings(), 0);
        EXPECT_EQ(rig.LandedCells(), cells);
        EXPECT_FALSE(rig.GameOver());
    }
}

TEST(BoardRig, BoardWords) {
    EXPECT_EQ(bench::ParseBoardKind("empty"), bench::BoardKind::Empty);
    EXPECT_EQ(bench::ParseBoardKind("full"), bench::BoardKind::Full);
    EXPECT_THROW(bench::ParseBoardKind("Full"), std::invalid_argument);
    EXPECT_THROW(bench::ParseBoardKind(""), std::invalid_argument);
}

}  // namespace
