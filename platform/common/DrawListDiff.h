#pragma once
// What changed between two frames' draw lists, so that a painter which keeps its last picture can
// repaint only where the picture may differ. Items drawn identically, in the same order relative
// to each other, in both lists are matched; every other item of the old list was removed and
// every other item of the new one added. A pixel covered by matched items alone looks the same in
// both pictures, so the areas of the removed and the added items hold every pixel that changed.
#include <cstddef>
#include <vector>

#include "platform/common/DrawList.h"

namespace common {

// Two items draw the very same pixels at the same place.
bool SameDrawing(const DrawItem& a, const DrawItem& b);

struct DrawListChange {
    bool whole = false;                 // the canvas or its background changed: everything is new
    std::vector<std::size_t> removed;   // indices into the old list
    std::vector<std::size_t> added;     // indices into the new list
    bool None() const { return !whole && removed.empty() && added.empty(); }
};

// For each item of the new list (`newSize` items), the index of the old item it was matched with,
// or kAdded: the unreported items pair up in order.
constexpr std::size_t kAdded = static_cast<std::size_t>(-1);
std::vector<std::size_t> MatchedItems(const DrawListChange& change, std::size_t newSize);

// Walks both lists together; where they part, it looks a few items ahead in each for the point
// where they meet again (an item put in, taken out or moved in between), so one change does not
// make the rest of the list look new.
DrawListChange CompareDrawLists(const DrawList& before, const DrawList& after);

}  // namespace common
