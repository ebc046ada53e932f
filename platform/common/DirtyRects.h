#pragma once
// The screen areas a partial repaint covers: the changed items' rectangles, merged where they
// touch or lie close, so that a frame paints and shows a few rectangles rather than one per item.
#include <cstddef>
#include <vector>

namespace common {

// Whole pixels, [x0, x1) × [y0, y1).
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    long Area() const { return Empty() ? 0 : static_cast<long>(x1 - x0) * (y1 - y0); }
    bool operator==(const PixelRect&) const = default;
};

PixelRect Union(const PixelRect& a, const PixelRect& b);
PixelRect Intersection(const PixelRect& a, const PixelRect& b);

// Merges rectangles closer than `gap` pixels (overlapping ones always) into their bounding
// rectangle until none are that close, then, while more than `most` are left, the pair whose
// bounding rectangle adds the least area. Empty rectangles are dropped. The result covers every
// pixel of the input.
std::vector<PixelRect> MergeRects(std::vector<PixelRect> rects, int gap, std::size_t most);

}  // namespace common
