#pragma once
// Where a piece's cells are: its root's transform and each cell's place under it. A piece that
// still matches its print puts the same cells on the same board squares, so anything worked out
// from the cells' places (a validity test, a resting place, a trial step) still holds.
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/core/Entity.h"
#include "engine/core/Math.h"

namespace game {

class Shape;

class PiecePrint {
public:
    static constexpr std::size_t kMostCells = 8;

    // Only a root piece with few cells is printed: under a parent it would also move with the
    // parent. A piece that is not printed matches nothing.
    void Take(const Shape& s);
    bool Matches(const Shape& s) const;
    // Forgets the print: the next Matches is false.
    void Clear() { taken_ = false; }

private:
    struct Cell {
        const eng::Entity* entity;
        bool alive;
        eng::Vec3 place;
    };

    bool taken_ = false;
    // The piece by its handle's slot and generation: never the same for two pieces.
    std::uint32_t slot_ = 0, generation_ = 0;
    eng::Vec3 at_;
    float rotation_ = 0, scale_ = 0;
    std::size_t count_ = 0;
    std::array<Cell, kMostCells> cells_;
};

}  // namespace game
