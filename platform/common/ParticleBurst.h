#pragma once
// The dots of one particle burst at a moment of its life. Every play of an effect draws its own
// numbers from the play count, so a replay shows the same burst and a restart a fresh one.
#include <vector>

#include "engine/core/Math.h"

namespace common {

struct BurstShape {
    int count = 24;
    float spread = 1.5f;    // world units the dots travel
    float size = 0.3f;      // world units across, at the start
    float duration = 0.6f;  // seconds
    eng::Vec2 extent;       // dots start anywhere in this box around the origin
};

struct BurstDot {
    eng::Vec2 position;  // world units
    float size = 0;      // world units across
    float alpha = 0;     // 1 at the start, fading to 0
};

// `elapsed` is seconds since the play started; outside [0, duration) the burst shows nothing.
std::vector<BurstDot> BurstDots(const BurstShape& shape, eng::Vec2 origin, float elapsed, int play);

}  // namespace common
