#pragma once
// Rounding of positions to whole cells: halves go to the even neighbour.
#include "engine/core/Math.h"

namespace game {

struct Vectorf {
    static float Round(float v);
    static eng::Vec2 Round(eng::Vec2 v) { return {Round(v.x), Round(v.y)}; }
    static eng::Vec3 Round(eng::Vec3 v) { return {Round(v.x), Round(v.y), Round(v.z)}; }
    // The whole grid coordinate of a world coordinate.
    static int Cell(float v) { return static_cast<int>(Round(v)); }
};

}  // namespace game
