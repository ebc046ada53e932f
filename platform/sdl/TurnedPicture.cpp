#include "platform/sdl/TurnedPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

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

namespace {

// One turn of one picture, made a row of the turned box at a time.
class Turner {
public:
    Turner(SDL_Surface* source, float degrees, TurnMethod method)
        : from_(static_cast<const Uint32*>(source->pixels)), fromPitch_(source->pitch / 4), w_(source->w), h_(source->h),
          method_(method) {
        const double turn = static_cast<double>(degrees) * M_PI / 180.0;
        c_ = std::cos(turn);
        s_ = std::sin(turn);
        const SDL_Point size = TurnedSize(w_, h_, degrees);
        outW_ = size.x;
        outH_ = size.y;
        stepX_ = Fixed(c_);
        stepY_ = Fixed(-s_);  // along an output row
    }
    int width() const { return outW_; }
    int height() const { return outH_; }

    // Row y of the turned box, outW pixels.
    void Row(int y, Uint32* row) const {
        // Each output pixel's centre turned back onto the source, in 1/256ths of a pixel. A turn
        // clockwise on screen (y down) maps the source's (x, y) to (x cos - y sin, x sin + y cos).
        const double halfW = outW_ / 2.0, halfH = outH_ / 2.0, srcHalfW = w_ / 2.0, srcHalfH = h_ / 2.0;
        const double dy = y + 0.5 - halfH, dx0 = 0.5 - halfW;
        const std::int64_t sx0 = Fixed(dx0 * c_ + dy * s_ + srcHalfW - 0.5);
        const std::int64_t sy0 = Fixed(-dx0 * s_ + dy * c_ + srcHalfH - 0.5);
        const std::int64_t stepX = stepX_, stepY = stepY_;
        const Uint32* from = from_;
        const int fromPitch = fromPitch_, w = w_, h = h_, outW = outW_;
        const auto general = [&](int x0, int x1, std::int64_t sx, std::int64_t sy) {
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
        general(near0, first, sx0 + near0 * stepX, sy0 + near0 * stepY);
        std::int64_t sx = sx0 + first * stepX, sy = sy0 + first * stepY;
        int x = first;
#if defined(__SSE2__)
        if (method_ == TurnMethod::Fastest)
            for (; x + 1 < last; x += 2, sx += 2 * stepX, sy += 2 * stepY) {
                const std::int64_t sx1 = sx + stepX, sy1 = sy + stepY;
                MixTwo(from + static_cast<int>(sy >> 8) * fromPitch + static_cast<int>(sx >> 8),
                       from + static_cast<int>(sy1 >> 8) * fromPitch + static_cast<int>(sx1 >> 8), fromPitch,
                       static_cast<Uint32>(sx & 0xFF), static_cast<Uint32>(sy & 0xFF), static_cast<Uint32>(sx1 & 0xFF),
                       static_cast<Uint32>(sy1 & 0xFF), row + x);
            }
#else
        (void)method_;
#endif
        for (; x < last; ++x, sx += stepX, sy += stepY) {
            const Uint32* at = from + static_cast<int>(sy >> 8) * fromPitch + static_cast<int>(sx >> 8);
            row[x] = Mix(at[0], at[1], at[fromPitch], at[fromPitch + 1], static_cast<Uint32>(sx & 0xFF),
                         static_cast<Uint32>(sy & 0xFF));
        }
        general(last, std::max(last, near1), sx, sy);
    }

    // The source is read along turned lines, across its rows: asked for in full first.
    void PrefetchSource() const { common::PrefetchRows(from_, h_, w_ * 4, fromPitch_ * 4, false); }

private:
    static std::int64_t Fixed(double v) { return static_cast<std::int64_t>(std::llround(v * 256.0)); }

    const Uint32* from_;
    int fromPitch_, w_, h_;
    TurnMethod method_;
    double c_ = 1, s_ = 0;
    int outW_ = 0, outH_ = 0;
    std::int64_t stepX_ = 0, stepY_ = 0;
};

bool Turnable(SDL_Surface* source) {
    return source && source->format->format == SDL_PIXELFORMAT_ARGB8888 && source->w > 0 && source->h > 0;
}

// What SDL's blend of a picture with its own alpha makes of `over` on `under` where it blends
// with MMX: clear leaves `under`, opaque replaces it, and anything between mixes each channel
// as (over·a >> 8) + (under·(255 - a) >> 8), the alpha channel's own with 255 for a.
Uint32 BlendPixel(Uint32 over, Uint32 under) {
    const Uint32 a = over >> 24;
    if (a == 0) return under;
    if (a == 255) return over;
    Uint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const Uint32 o = (over >> shift) & 0xFF, u = (under >> shift) & 0xFF;
        const Uint32 mixed = ((o * (shift == 24 ? 255 : a)) >> 8) + ((u * (255 - a)) >> 8);
        out |= mixed << shift;
    }
    return out;
}

// BlendPixel over a run of pixels, four at a time where the machine can.
void BlendRun(const Uint32* over, Uint32* under, int count) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(255);
    const __m128i alphaLane = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0), flip = _mm_set1_epi16(255);
    for (; i + 3 < count; i += 4) {
        const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(over + i));
        const __m128i a = _mm_srli_epi32(o, 24);
        const __m128i isClear = _mm_cmpeq_epi32(a, zero), isOpaque = _mm_cmpeq_epi32(a, opaque);
        if (_mm_movemask_epi8(isClear) == 0xFFFF) continue;  // nothing over these four
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(under + i));
        const auto mix = [&](__m128i o16, __m128i u16) {
            // Each pixel's alpha in all four of its lanes; its alpha lane's weight 255.
            const __m128i a16 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(o16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
            const __m128i weight = _mm_or_si128(a16, alphaLane), rest = _mm_xor_si128(a16, flip);
            return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(o16, weight), 8), _mm_srli_epi16(_mm_mullo_epi16(u16, rest), 8));
        };
        const __m128i low = mix(_mm_unpacklo_epi8(o, zero), _mm_unpacklo_epi8(u, zero));
        const __m128i high = mix(_mm_unpackhi_epi8(o, zero), _mm_unpackhi_epi8(u, zero));
        __m128i out = _mm_packus_epi16(low, high);
        out = _mm_or_si128(_mm_andnot_si128(_mm_or_si128(isClear, isOpaque), out),
                           _mm_or_si128(_mm_and_si128(isClear, u), _mm_and_si128(isOpaque, o)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(under + i), out);
    }
#endif
    for (; i < count; ++i) under[i] = BlendPixel(over[i], under[i]);
}

}  // namespace

bool TurnPictureInto(SDL_Surface* source, float degrees, Uint32* to, int toPitch, TurnMethod method) {
    if (!Turnable(source) || !to) return false;
    if (SDL_MUSTLOCK(source)) SDL_LockSurface(source);
    const Turner turner(source, degrees, method);
    turner.PrefetchSource();
    common::PrefetchRows(to, turner.height(), turner.width() * 4, toPitch * 4, true);
    for (int y = 0; y < turner.height(); ++y) turner.Row(y, to + y * toPitch);
    if (SDL_MUSTLOCK(source)) SDL_UnlockSurface(source);
    return true;
}

bool BlendTurnedPicture(SDL_Surface* source, float degrees, SDL_Surface* target, int x, int y, const SDL_Rect& clip) {
    if (!Turnable(source) || !target || !target->pixels || target->format->BytesPerPixel != 4 ||
        target->format->Rmask != source->format->Rmask || target->format->Gmask != source->format->Gmask ||
        target->format->Bmask != source->format->Bmask)
        return false;
    if (SDL_MUSTLOCK(source)) SDL_LockSurface(source);
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    const Turner turner(source, degrees, TurnMethod::Fastest);
    SDL_Rect box{x, y, turner.width(), turner.height()}, bounds{0, 0, target->w, target->h}, area;
    if (SDL_IntersectRect(&box, &clip, &area) && SDL_IntersectRect(&area, &bounds, &area)) {
        turner.PrefetchSource();  // (a partial paint has asked for the target's pixels already)
        auto* rows = static_cast<char*>(target->pixels);
        // A row at a time, turned where the processor keeps it and laid on at once. The row is
        // kept for the next turn: the menu's star turns eight times a second.
        thread_local std::vector<Uint32> row;
        row.resize(static_cast<std::size_t>(turner.width()));
        for (int ty = area.y - y; ty < area.y - y + area.h; ++ty) {
            turner.Row(ty, row.data());
            auto* under = reinterpret_cast<Uint32*>(rows + static_cast<std::ptrdiff_t>(y + ty) * target->pitch) + area.x;
            BlendRun(row.data() + (area.x - x), under, area.w);
        }
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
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
