#pragma once
// How the cells' fixed steps run in one world. A Block whose step would find everything as its
// last one left it takes the quiet step (Block::QuietStep) instead of the full one; with
// `alwaysFull` it never does, so that a run with and without the shortcut can be compared
// (`--full-cell-steps`; the soak tests compare them). `fullSteps` counts the full steps taken.
#include "engine/core/World.h"

namespace game {

class CellSteps final : public eng::FrameService {
public:
    explicit CellSteps(bool full) : alwaysFull(full) {}
    bool BeginFrame(double) override { return false; }
    std::optional<double> NextDueIn() const override { return std::nullopt; }  // data only: never due

    bool alwaysFull;
    long fullSteps = 0;
};

}  // namespace game
