#include "platform/sdl/TurnedPicture.h"

#include <cmath>
#include <cstdint>

namespace sdl {
namespace {

Uint32 Texel(const Uint32* pixels, int pitch, int w, int h, int x, int y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;  // outside: clear
    return pixels[y * pitch + x];
}

// The four texels weighted by (fx, fy) in 1/256ths, per channel, two channels at a time (red and
// blue, alpha and green, each in its own 16 bits). Most of a turned picture is clear or of one
// colour, where the four are the same.
Uint32 Mix(Uint32 a, Uint32 b, Uint32 c, Uint32 d, Uint32 fx, Uint32 fy) {
    if (a == b && a == c && a == d) return a;
    constexpr Uint32 kPair = 0x00FF00FF;
    const auto lerp = [](Uint32 p, Uint32 q, Uint32 f) { return ((p * (256 - f) + q * f) >> 8) & kPair; };
    const Uint32 rb = lerp(lerp(a & kPair, b & kPair, fx), lerp(c & kPair, d & kPair, fx), fy);
    const Uint32 ag = lerp(lerp((a >> 8) & kPair, (b >> 8) & kPair, fx), lerp((c >> 8) & kPair, (d >> 8) & kPair, fx), fy);
    return rb | (ag << 8);
}

}  // namespace

SDL_Surface* TurnPicture(SDL_Surface* source, float degrees) {
    if (!source || source->format->format != SDL_PIXELFORMAT_ARGB8888 || source->w <= 0 || source->h <= 0) return nullptr;
    const double turn = static_cast<double>(degrees) * M_PI / 180.0;
    const double c = std::cos(turn), s = std::sin(turn);
    const int w = source->w, h = source->h;
    int outW = static_cast<int>(std::ceil(w * std::abs(c) + h * std::abs(s) - 1e-6));
    int outH = static_cast<int>(std::ceil(w * std::abs(s) + h * std::abs(c) - 1e-6));
    // The same margin on both sides keeps the centre on the source's.
    if ((outW - w) % 2) ++outW;
    if ((outH - h) % 2) ++outH;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, outW, outH, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    if (SDL_MUSTLOCK(source)) SDL_LockSurface(source);
    const auto* from = static_cast<const Uint32*>(source->pixels);
    const int fromPitch = source->pitch / 4;
    auto* to = static_cast<Uint32*>(out->pixels);
    const int toPitch = out->pitch / 4;
    // Each output pixel's centre turned back onto the source, in 1/256ths of a pixel. A turn
    // clockwise on screen (y down) maps the source's (x, y) to (x cos - y sin, x sin + y cos).
    const double halfW = outW / 2.0, halfH = outH / 2.0, srcHalfW = w / 2.0, srcHalfH = h / 2.0;
    const auto fixed = [](double v) { return static_cast<std::int64_t>(std::llround(v * 256.0)); };
    const std::int64_t stepX = fixed(c), stepY = fixed(-s);  // along an output row
    for (int y = 0; y < outH; ++y) {
        const double dy = y + 0.5 - halfH, dx0 = 0.5 - halfW;
        std::int64_t sx = fixed(dx0 * c + dy * s + srcHalfW - 0.5);
        std::int64_t sy = fixed(-dx0 * s + dy * c + srcHalfH - 0.5);
        Uint32* row = to + y * toPitch;
        for (int x = 0; x < outW; ++x, sx += stepX, sy += stepY) {
            const int ix = static_cast<int>(sx >> 8), iy = static_cast<int>(sy >> 8);
            if (ix < -1 || iy < -1 || ix >= w || iy >= h) {
                row[x] = 0;
                continue;
            }
            row[x] = Mix(Texel(from, fromPitch, w, h, ix, iy), Texel(from, fromPitch, w, h, ix + 1, iy),
                         Texel(from, fromPitch, w, h, ix, iy + 1), Texel(from, fromPitch, w, h, ix + 1, iy + 1),
                         static_cast<Uint32>(sx & 0xFF), static_cast<Uint32>(sy & 0xFF));
        }
    }
    if (SDL_MUSTLOCK(source)) SDL_UnlockSurface(source);
    return out;
}

}  // namespace sdl
