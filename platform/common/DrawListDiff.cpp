#include "platform/common/DrawListDiff.h"

namespace common {
namespace {

// How far ahead a list is searched to meet the other again. A falling piece, a cleared row or a
// label put in shifts the list by a handful of items; beyond that the items count as changed,
// which costs repainting only, never a wrong picture.
constexpr std::size_t kLookAhead = 16;

}  // namespace

bool SameDrawing(const DrawItem& a, const DrawItem& b) {
    return a.kind == b.kind && a.sprite == b.sprite && a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h &&
           a.angle == b.angle && a.color == b.color && a.outline == b.outline && a.outlineWidth == b.outlineWidth &&
           a.fontSize == b.fontSize && a.bold == b.bold && a.align == b.align && a.text == b.text;
}

DrawListChange CompareDrawLists(const DrawList& before, const DrawList& after) {
    DrawListChange change;
    if (!(before.canvas == after.canvas) || !(before.background == after.background)) {
        change.whole = true;
        return change;
    }
    const std::vector<DrawItem>& a = before.items;
    const std::vector<DrawItem>& b = after.items;
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (SameDrawing(a[i], b[j])) {
            ++i;
            ++j;
            continue;
        }
        // The nearest meeting point: old items taken out before b[j], or new ones put in before a[i].
        std::size_t skipOld = 0, skipNew = 0;
        for (std::size_t d = 1; d <= kLookAhead && !skipOld && !skipNew; ++d) {
            if (i + d < a.size() && SameDrawing(a[i + d], b[j])) skipOld = d;
            else if (j + d < b.size() && SameDrawing(a[i], b[j + d])) skipNew = d;
        }
        if (!skipOld && !skipNew) skipOld = skipNew = 1;  // this item changed in place
        for (std::size_t k = 0; k < skipOld; ++k) change.removed.push_back(i++);
        for (std::size_t k = 0; k < skipNew; ++k) change.added.push_back(j++);
    }
    for (; i < a.size(); ++i) change.removed.push_back(i);
    for (; j < b.size(); ++j) change.added.push_back(j);
    return change;
}

std::vector<std::size_t> MatchedItems(const DrawListChange& change, std::size_t newSize) {
    std::vector<std::size_t> from(newSize, kAdded);
    std::size_t added = 0, removed = 0, old = 0;
    for (std::size_t j = 0; j < newSize; ++j) {
        if (added < change.added.size() && change.added[added] == j) {
            ++added;
            continue;
        }
        for (; removed < change.removed.size() && change.removed[removed] == old; ++removed) ++old;
        from[j] = old++;
    }
    return from;
}

}  // namespace common
