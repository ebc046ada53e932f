/*
 * Computes a burst directly from the elapsed time, with no state kept between frames. The
 * generator is seeded from the play count alone, so each call for the same play and shape draws
 * the same numbers, and only the progress moves the dots.
 */
#include "platform/common/ParticleBurst.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/Random.h"

namespace common {
namespace {

constexpr int kMaxDots = 4096;  // a data typo must not stall the frame
constexpr float kTwoPi = 6.28318530717958647692f;

}  // namespace

std::vector<BurstDot> BurstDots(const BurstShape& shape, eng::Vec2 origin, float elapsed, int play) {
    std::vector<BurstDot> dots;
    // The duration test also protects the division below.
    if (shape.duration <= 0 || elapsed < 0 || elapsed >= shape.duration || shape.count <= 0) return dots;
    const float k = elapsed / shape.duration;
    // At half time k is 0.5 and the dots have covered 0.75 of their way.
    const float travelled = 1 - (1 - k) * (1 - k);  // fast out, slowing down
    // Our own generator, never the world's: drawing must not change the game's random numbers.
    eng::Random random(0x5bd1e995u ^ (static_cast<std::uint64_t>(static_cast<std::uint32_t>(play)) << 20));
    const int count = std::min(shape.count, kMaxDots);
    dots.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Keep the number and order of these draws the same at every elapsed time, or dots would
        // jump between frames.
        const float startX = (random.Value() - 0.5f) * shape.extent.x;
        const float startY = (random.Value() - 0.5f) * shape.extent.y;
        const float angle = random.Value() * kTwoPi;
        const float reach = shape.spread * (0.35f + 0.65f * random.Value());
        const float grow = 0.7f + 0.6f * random.Value();
        BurstDot d;
        d.position = {origin.x + startX + std::cos(angle) * reach * travelled,
                      origin.y + startY + std::sin(angle) * reach * travelled};
        d.size = shape.size * grow * (1 - 0.5f * k);
        d.alpha = 1 - k;
        dots.push_back(d);
    }
    return dots;
}

}  // namespace common
