/*
 * Rounds in double, away from zero except at exact halves.
 */
#include "game/core/Vectorf.h"

#include <cmath>

namespace game {

float Vectorf::Round(float v) {
    const double d = static_cast<double>(v);
    const double frac = d - std::trunc(d);
    if (std::fabs(frac) == 0.5) {
        // Exactly half: to the even neighbour.
        const double lo = std::floor(d);
        // 2.5 floors to 2, which is even and stays; -2.5 floors to -3, which is odd, so it becomes
        // -2.
        return static_cast<float>(std::fmod(lo, 2.0) == 0.0 ? lo : lo + 1.0);
    }
    return static_cast<float>(d >= 0 ? std::floor(d + 0.5) : std::ceil(d - 0.5));
}

}  // namespace game
