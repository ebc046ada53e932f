#include "platform/sdl/TurnedPicture.h"

#include <cmath>
#include <cstdint>

namespace sdl {
namespace {

Uint32 Texel(const Uint32* pixels, int pitch, int w, int h, int x, int y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;  // outside: clear
    return pixels[y * pitch + x];
}

// The four texels weighted by (fx, fy) in 1/256ths, per channel. Most of a turned picture is
// clear or of one colour, where the four are the same.
Uint32 Mix(Uint32 a, Uint32 b, Uint32 c, Uint32 d, int fx, int fy) {
    if (a == b && a == c && a == d) return a;
    Uint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
        const int cc = static_cast<int>((c >> shift) & 0xFF), cd = static_cast<int>((d >> shift) & 0xFF);
        const int top = ca * (256 - fx) + cb * fx, bottom = cc * (256 - fx) + cd * fx;
        const int v = (top * (256 - fy) + bottom * fy + (1 << 15)) >> 16;
        out |= static_cast<Uint32>(v) << shift;
    }
    return out;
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
                         static_cast<int>(sx & 0xFF), static_cast<int>(sy & 0xFF));
        }
    }
    if (SDL_MUSTLOCK(source)) SDL_UnlockSurface(source);
    return out;
}

}  // namespace sdl
