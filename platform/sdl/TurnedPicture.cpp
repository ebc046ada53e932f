#include "platform/sdl/TurnedPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/common/MemoryPrefetch.h"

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

std::int64_t FloorDiv(std::int64_t n, std::int64_t d) { return n / d - ((n % d != 0) && ((n < 0) != (d < 0))); }
std::int64_t CeilDiv(std::int64_t n, std::int64_t d) { return -FloorDiv(-n, d); }

// The whole x in [0, count) for which lo <= a + b·x < hi, as [first, last).
void Run(std::int64_t a, std::int64_t b, std::int64_t lo, std::int64_t hi, int count, int& first, int& last) {
    std::int64_t x0 = 0, x1 = count;
    if (b > 0) {
        x0 = CeilDiv(lo - a, b);
        x1 = FloorDiv(hi - 1 - a, b) + 1;
    } else if (b < 0) {
        x0 = CeilDiv(hi - 1 - a, b);
        x1 = FloorDiv(lo - a, b) + 1;
    } else if (a < lo || a >= hi) {
        x1 = 0;
    }
    first = static_cast<int>(std::clamp<std::int64_t>(x0, 0, count));
    last = static_cast<int>(std::clamp<std::int64_t>(x1, first, count));
}

#if defined(__SSE2__)
// Mix for two pixels side by side, one 16-bit lane per channel: every product and sum fits in
// 16 bits (at most 255·256), so each lane gives what Mix's paired channels give, bit for bit.
// `at` and the 1/256ths are each pixel's top-left texel and its place between the four.
inline void MixTwo(const Uint32* at0, const Uint32* at1, int pitch, Uint32 fx0, Uint32 fy0, Uint32 fx1, Uint32 fy1,
                   Uint32* out) {
    const __m128i zero = _mm_setzero_si128(), whole = _mm_set1_epi16(256);
    const auto load = [](const Uint32* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); };
    // Each row: the left texels of both pixels in the low lanes, the right ones in the high.
    const __m128i top = _mm_unpacklo_epi32(load(at0), load(at1));
    const __m128i bottom = _mm_unpacklo_epi32(load(at0 + pitch), load(at1 + pitch));
    const auto weights = [](Uint32 f0, Uint32 f1) {
        return _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(f0)), _mm_set1_epi16(static_cast<short>(f1)));
    };
    const __m128i fx = weights(fx0, fx1), fy = weights(fy0, fy1);
    const __m128i gx = _mm_sub_epi16(whole, fx), gy = _mm_sub_epi16(whole, fy);
    const auto lerp = [](__m128i p, __m128i q, __m128i g, __m128i f) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(p, g), _mm_mullo_epi16(q, f)), 8);
    };
    const __m128i upper = lerp(_mm_unpacklo_epi8(top, zero), _mm_unpackhi_epi8(top, zero), gx, fx);
    const __m128i lower = lerp(_mm_unpacklo_epi8(bottom, zero), _mm_unpackhi_epi8(bottom, zero), gx, fx);
    const __m128i mixed = lerp(upper, lower, gy, fy);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(mixed, mixed));
}
#endif

}  // namespace

SDL_Point TurnedSize(int w, int h, float degrees) {
    const double turn = static_cast<double>(degrees) * M_PI / 180.0;
    const double c = std::cos(turn), s = std::sin(turn);
    int outW = static_cast<int>(std::ceil(w * std::abs(c) + h * std::abs(s) - 1e-6));
    int outH = static_cast<int>(std::ceil(w * std::abs(s) + h * std::abs(c) - 1e-6));
    // The same margin on both sides keeps the centre on the source's.
    if ((outW - w) % 2) ++outW;
    if ((outH - h) % 2) ++outH;
    return {outW, outH};
}

SDL_Point MostTurnedSize(int w, int h) {
    // No turn's box is wider or taller than the diagonal; one more keeps the margins' parity.
    const int diagonal = static_cast<int>(std::ceil(std::hypot(w, h))) + 1;
    return {std::max(w, diagonal), std::max(h, diagonal)};
}

bool TurnPictureInto(SDL_Surface* source, float degrees, Uint32* to, int toPitch, TurnMethod method) {
    if (!source || !to || source->format->format != SDL_PIXELFORMAT_ARGB8888 || source->w <= 0 || source->h <= 0)
        return false;
    const double turn = static_cast<double>(degrees) * M_PI / 180.0;
    const double c = std::cos(turn), s = std::sin(turn);
    const int w = source->w, h = source->h;
    const SDL_Point size = TurnedSize(w, h, degrees);
    const int outW = size.x, outH = size.y;
    if (SDL_MUSTLOCK(source)) SDL_LockSurface(source);
    const auto* from = static_cast<const Uint32*>(source->pixels);
    const int fromPitch = source->pitch / 4;
    // The source is read along turned lines, across its rows: asked for in full first.
    common::PrefetchRows(from, h, w * 4, source->pitch, false);
    common::PrefetchRows(to, outH, outW * 4, toPitch * 4, true);
    // Each output pixel's centre turned back onto the source, in 1/256ths of a pixel. A turn
    // clockwise on screen (y down) maps the source's (x, y) to (x cos - y sin, x sin + y cos).
    const double halfW = outW / 2.0, halfH = outH / 2.0, srcHalfW = w / 2.0, srcHalfH = h / 2.0;
    const auto fixed = [](double v) { return static_cast<std::int64_t>(std::llround(v * 256.0)); };
    const std::int64_t stepX = fixed(c), stepY = fixed(-s);  // along an output row
    const auto general = [&](Uint32* row, int x0, int x1, std::int64_t sx, std::int64_t sy) {
        for (int x = x0; x < x1; ++x, sx += stepX, sy += stepY) {
            const int ix = static_cast<int>(sx >> 8), iy = static_cast<int>(sy >> 8);
            if (ix < -1 || iy < -1 || ix >= w || iy >= h) {
                row[x] = 0;
                continue;
            }
            row[x] = Mix(Texel(from, fromPitch, w, h, ix, iy), Texel(from, fromPitch, w, h, ix + 1, iy),
                         Texel(from, fromPitch, w, h, ix, iy + 1), Texel(from, fromPitch, w, h, ix + 1, iy + 1),
                         static_cast<Uint32>(sx & 0xFF), static_cast<Uint32>(sy & 0xFF));
        }
    };
    for (int y = 0; y < outH; ++y) {
        const double dy = y + 0.5 - halfH, dx0 = 0.5 - halfW;
        const std::int64_t sx0 = fixed(dx0 * c + dy * s + srcHalfW - 0.5);
        const std::int64_t sy0 = fixed(-dx0 * s + dy * c + srcHalfH - 0.5);
        Uint32* row = to + y * toPitch;
        // Where all four texels lie inside the source the edge tests are not needed: the same
        // pixels, only sooner.
        int ax = 0, bx = 0, ay = 0, by = 0;
        Run(sx0, stepX, 0, static_cast<std::int64_t>(w - 1) * 256, outW, ax, bx);
        Run(sy0, stepY, 0, static_cast<std::int64_t>(h - 1) * 256, outW, ay, by);
        const int first = std::max(ax, ay), last = std::max(first, std::min(bx, by));
        // Past the texels next to the source's edge the pixels are clear, as `general` would make them.
        int nx = 0, mx = 0, ny = 0, my = 0;
        Run(sx0, stepX, -256, static_cast<std::int64_t>(w) * 256, outW, nx, mx);
        Run(sy0, stepY, -256, static_cast<std::int64_t>(h) * 256, outW, ny, my);
        const int near0 = std::min(first, std::max(nx, ny)), near1 = std::max(last, std::min(mx, my));
        std::fill(row, row + near0, 0u);
        std::fill(row + std::max(near0, near1), row + outW, 0u);
        general(row, near0, first, sx0 + near0 * stepX, sy0 + near0 * stepY);
        std::int64_t sx = sx0 + first * stepX, sy = sy0 + first * stepY;
        int x = first;
#if defined(__SSE2__)
        if (method == TurnMethod::Fastest)
            for (; x + 1 < last; x += 2, sx += 2 * stepX, sy += 2 * stepY) {
                const std::int64_t sx1 = sx + stepX, sy1 = sy + stepY;
                MixTwo(from + static_cast<int>(sy >> 8) * fromPitch + static_cast<int>(sx >> 8),
                       from + static_cast<int>(sy1 >> 8) * fromPitch + static_cast<int>(sx1 >> 8), fromPitch,
                       static_cast<Uint32>(sx & 0xFF), static_cast<Uint32>(sy & 0xFF), static_cast<Uint32>(sx1 & 0xFF),
                       static_cast<Uint32>(sy1 & 0xFF), row + x);
            }
#else
        (void)method;
#endif
        for (; x < last; ++x, sx += stepX, sy += stepY) {
            const Uint32* at = from + static_cast<int>(sy >> 8) * fromPitch + static_cast<int>(sx >> 8);
            row[x] = Mix(at[0], at[1], at[fromPitch], at[fromPitch + 1], static_cast<Uint32>(sx & 0xFF),
                         static_cast<Uint32>(sy & 0xFF));
        }
        general(row, last, std::max(last, near1), sx, sy);
    }
    if (SDL_MUSTLOCK(source)) SDL_UnlockSurface(source);
    return true;
}

SDL_Surface* TurnPicture(SDL_Surface* source, float degrees) {
    if (!source || source->format->format != SDL_PIXELFORMAT_ARGB8888 || source->w <= 0 || source->h <= 0) return nullptr;
    const SDL_Point size = TurnedSize(source->w, source->h, degrees);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    TurnPictureInto(source, degrees, static_cast<Uint32*>(out->pixels), out->pitch / 4);
    return out;
}

}  // namespace sdl
