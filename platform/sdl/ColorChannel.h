#pragma once

// A draw list's colour channel (0..1, out-of-range values held to it) as the byte SDL takes.

#include <algorithm>
#include <cmath>

#include <SDL.h>

namespace sdl {

inline Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace sdl
