#include "platform/common/DirtyRects.h"

#include <algorithm>
#include <limits>

namespace common {
namespace {

bool Close(const PixelRect& a, const PixelRect& b, int gap) {
    return a.x0 < b.x1 + gap && b.x0 < a.x1 + gap && a.y0 < b.y1 + gap && b.y0 < a.y1 + gap;
}

// What merging the two would paint beyond what they cover themselves (overlap counted once
// too many, which only makes overlapping pairs look cheaper, as they are).
long Waste(const PixelRect& a, const PixelRect& b) { return Union(a, b).Area() - a.Area() - b.Area(); }

}  // namespace

PixelRect Union(const PixelRect& a, const PixelRect& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

PixelRect Intersection(const PixelRect& a, const PixelRect& b) {
    PixelRect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    return r.Empty() ? PixelRect{} : r;
}

std::vector<PixelRect> MergeRects(std::vector<PixelRect> rects, int gap, std::size_t most) {
    rects.erase(std::remove_if(rects.begin(), rects.end(), [](const PixelRect& r) { return r.Empty(); }), rects.end());
    // A merge can bring the grown rectangle close to one already passed, so repeat until still.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size();) {
                if (Close(rects[i], rects[j], gap)) {
                    rects[i] = Union(rects[i], rects[j]);
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                } else {
                    ++j;
                }
            }
    }
    most = std::max<std::size_t>(most, 1);
    while (rects.size() > most) {
        std::size_t bi = 0, bj = 1;
        long best = std::numeric_limits<long>::max();
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j)
                if (const long w = Waste(rects[i], rects[j]); w < best) {
                    best = w;
                    bi = i;
                    bj = j;
                }
        rects[bi] = Union(rects[bi], rects[bj]);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
    }
    return rects;
}

}  // namespace common
