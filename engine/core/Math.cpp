/*
 * Turns vectors into short text with one decimal and rotates 2D vectors about the z axis,
 * counter-clockwise for positive degrees when y points up.
 */
#include "engine/core/Math.h"

#include <cstdio>
#include <numbers>

namespace eng {

std::string ToText(Vec3 v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.1f, %.1f, %.1f)", static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    return buf;
}

std::string ToText(Vec2 v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.1f, %.1f)", static_cast<double>(v.x), static_cast<double>(v.y));
    return buf;
}

Vec2 RotateZ(Vec2 v, float degrees) {
    // Quarter turns are exact, so cells keep whole-number offsets.
    float d = std::fmod(degrees, 360.0f);
    // fmod keeps the sign of its first argument, so -90 and -450 both arrive as -90 and become
    // 270, which puts negative quarter turns on the exact branches below.
    if (d < 0) d += 360.0f;
    if (d == 0.0f) return v;
    if (d == 90.0f) return {-v.y, v.x};
    if (d == 180.0f) return {-v.x, -v.y};
    if (d == 270.0f) return {v.y, -v.x};
    const double r = static_cast<double>(d) * std::numbers::pi / 180.0;
    const double c = std::cos(r), s = std::sin(r);
    return {static_cast<float>(v.x * c - v.y * s), static_cast<float>(v.x * s + v.y * c)};
}

}  // namespace eng
