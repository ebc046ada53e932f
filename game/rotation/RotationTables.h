#pragma once
// The rotation's two transition tables, the full one (assets/rotation/block.json) and the reduced
// twin's (block1.json): read from the world's assets when the game is prepared and held by the
// world as one of its services, so that references to their rows stay good for its whole life.
#include "engine/core/World.h"
#include "game/rotation/RotationTable.h"

namespace game {

class RotationTables final : public eng::FrameService {
public:
    // Reads both tables from the world's assets folder; throws eng::DataError naming the file.
    static void Load(eng::World& world);
    // The world's tables; empty ones (no kind walks) before Load.
    static const rotation::RotationTable& Main(const eng::World& world);
    static const rotation::RotationTable& Reduced(const eng::World& world);

    bool BeginFrame(double) override { return false; }
    std::optional<double> NextDueIn() const override { return std::nullopt; }  // data only: never due

private:
    rotation::RotationTable main_, reduced_;
};

}  // namespace game
