// What a painter that keeps its last picture repaints: the items that changed between two draw
// lists, and the few rectangles they are merged into.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/common/DirtyRects.h"
#include "platform/common/DrawListDiff.h"
#include "platform/common/TextFit.h"

namespace {

using common::DrawItem;
using common::DrawList;
using common::PixelRect;

// The item is a square: w sets the height too. Kind, text and colour keep their defaults, so two
// boxes with equal arguments are the same drawing.
DrawItem Box(float x, float y, float w = 10) {
    DrawItem item;
    item.x = x;
    item.y = y;
    item.w = item.h = w;
    return item;
}

// Canvas and background keep their defaults, so lists built here differ only in their items and a
// comparison looks at those.
DrawList ListOf(std::vector<DrawItem> items) {
    DrawList list;
    list.items = std::move(items);
    return list;
}

// What a partial repaint leaves alone must be the same items, in the same order, in both lists:
// the old list without its removed items equals the new one without its added items.
void ExpectUnreportedItemsMatch(const DrawList& before, const DrawList& after, const common::DrawListChange& change) {
    // Side 0 is the old list without its removed items, side 1 the new list without its added
    // ones. The pointers refer to items inside before and after, which lets the pairing check
    // below tell equal-looking items apart.
    std::vector<const DrawItem*> kept[2];
    const std::vector<std::size_t>* reported[2] = {&change.removed, &change.added};
    const DrawList* lists[2] = {&before, &after};
    for (int side = 0; side < 2; ++side)
        for (std::size_t i = 0; i < lists[side]->items.size(); ++i)
            if (std::find(reported[side]->begin(), reported[side]->end(), i) == reported[side]->end())
                kept[side].push_back(&lists[side]->items[i]);
    // The loop below indexes both sides with one k, so unequal counts have to end the helper here.
    // ASSERT leaves only this function; the calling test goes on.
    ASSERT_EQ(kept[0].size(), kept[1].size());
    for (std::size_t k = 0; k < kept[0].size(); ++k) EXPECT_TRUE(common::SameDrawing(*kept[0][k], *kept[1][k])) << "kept item " << k;
    // The painter takes each kept item's place from its old one: every kept new item is paired
    // with a kept old one, in order, and each old one is paired once.
    const std::vector<std::size_t> from = common::MatchedItems(change, after.items.size());
    ASSERT_EQ(from.size(), after.items.size());
    // k counts the kept old items used so far. It moves on only for new items that were not added,
    // so the pairing has to follow the old order without gaps or repeats.
    std::size_t k = 0;
    for (std::size_t j = 0; j < from.size(); ++j) {
        const bool added = std::find(change.added.begin(), change.added.end(), j) != change.added.end();
        if (added) {
            EXPECT_EQ(from[j], common::kAdded) << "new item " << j;
            continue;
        }
        ASSERT_LT(k, kept[0].size());
        // Addresses are compared, not contents: with several identical boxes in a list, a pairing
        // with the wrong twin would look right by value.
        EXPECT_EQ(&before.items[from[j]], kept[0][k++]) << "new item " << j;
    }
    // A smaller k would mean that some kept old item was never paired with a new one.
    EXPECT_EQ(k, kept[0].size());
}

TEST(DrawListDiff, ReportsOnlyTheItemsThatChanged) {
    const std::vector<DrawItem> base = {Box(0, 0), Box(20, 0), Box(40, 0), Box(60, 0), Box(80, 0)};
    DrawItem label = Box(0, 50);
    label.kind = common::DrawKind::Text;
    label.text = "SCORE";
    struct Case {
        const char* what;
        std::vector<DrawItem> after;
        std::vector<std::size_t> removed, added;
    };
    // Each copy gets one kind of edit, so the expected indices can be read off. Removed indices
    // count in the old list and added ones in the new: a box put in at position 1 gives added {1},
    // and taking out position 3 gives removed {3}.
    std::vector<DrawItem> moved = base, faded = base, relabelled = base, inserted = base, taken = base;
    moved[2].x = 45;
    faded[4].color.a = 0.5f;
    relabelled.push_back(label);
    inserted.insert(inserted.begin() + 1, Box(5, 5));
    taken.erase(taken.begin() + 3);
    std::vector<DrawItem> swapped = base;
    // Old order 0 1 2 3 4 becomes 0 2 1 3 4. Item 2 can stay, and item 1 leaves position 1 and
    // comes back at position 2. These boxes do not even overlap; the order alone makes the change.
    std::swap(swapped[1], swapped[2]);
    const Case cases[] = {
        {"nothing", base, {}, {}},
        {"one moved in place", moved, {2}, {2}},
        {"the last faded", faded, {4}, {4}},
        {"one put in: the rest still matches", inserted, {}, {1}},
        {"one taken out", taken, {3}, {}},
        {"one added at the end", relabelled, {}, {5}},
        {"two swapped: one of them is repainted over the other", swapped, {1}, {2}},
    };
    for (const Case& c : cases) {
        const DrawList before = ListOf(base), after = ListOf(c.after);
        const common::DrawListChange change = common::CompareDrawLists(before, after);
        EXPECT_FALSE(change.whole) << c.what;
        EXPECT_EQ(change.removed, c.removed) << c.what;
        EXPECT_EQ(change.added, c.added) << c.what;
        ExpectUnreportedItemsMatch(before, after, change);
    }
    std::vector<DrawItem> retext = relabelled;
    // Only the text differs here; place, size and kind stay. The label follows five boxes, hence
    // index 5.
    retext.back().text = "SCORE 10";
    EXPECT_EQ(common::CompareDrawLists(ListOf(relabelled), ListOf(retext)).added, std::vector<std::size_t>{5});
}

TEST(DrawListDiff, ANewCanvasOrBackgroundChangesEverything) {
    const DrawList a = ListOf({Box(0, 0)});
    // Each copy changes one property and keeps the same item, so the item comparison alone would
    // find nothing to repaint.
    DrawList landscape = a, darker = a;
    landscape.canvas = {1920, 1080};
    darker.background = {0.1f, 0.1f, 0.1f, 1};
    EXPECT_TRUE(common::CompareDrawLists(a, landscape).whole);
    EXPECT_TRUE(common::CompareDrawLists(a, darker).whole);
    EXPECT_TRUE(common::CompareDrawLists(a, a).None());
}

// Random edits of every kind, many at once and far apart: whatever the diff reports, the rest
// of both lists must be the same drawing in the same order.
TEST(DrawListDiff, WhatItLeavesOutIsAlwaysTheSameDrawingInTheSameOrder) {
    // The fixed seed repeats the same rounds on each run, so the round number in the trace is
    // enough to find a failing case again.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        std::vector<DrawItem> items;
        const int n = static_cast<int>(random() % 60);
        // Up to 59 boxes share 64 possible positions, so identical boxes are common. Those are the
        // hard case for matching, since equal items can be paired in more than one way.
        for (int i = 0; i < n; ++i) items.push_back(Box(static_cast<float>(random() % 8), static_cast<float>(random() % 8)));
        std::vector<DrawItem> edited = items;
        const int edits = static_cast<int>(random() % 12);
        for (int e = 0; e < edits; ++e) {
            // An empty list must not reach the modulo, which would divide by zero. Position 0 is
            // still valid for the insertion, while the other edits check the size themselves.
            const std::size_t at = edited.empty() ? 0 : random() % edited.size();
            switch (random() % 4) {
                case 0: edited.insert(edited.begin() + static_cast<std::ptrdiff_t>(at), Box(static_cast<float>(random() % 8), 3)); break;
                case 1: if (!edited.empty()) edited.erase(edited.begin() + static_cast<std::ptrdiff_t>(at)); break;
                case 2: if (!edited.empty()) edited[at].x += 1; break;
                // The neighbour wraps around: for the last item it is the first, which moves two
                // items across the whole list at once.
                default: if (edited.size() > 1) std::swap(edited[at], edited[(at + 1) % edited.size()]);
            }
        }
        const DrawList before = ListOf(items), after = ListOf(edited);
        SCOPED_TRACE("round " + std::to_string(round));
        ExpectUnreportedItemsMatch(before, after, common::CompareDrawLists(before, after));
    }
}

// Shared edges count as inside, so a rectangle that was not merged is covered by itself.
bool Inside(const PixelRect& inner, const PixelRect& outer) {
    return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

TEST(DirtyRects, CloseRectanglesMergeFarOnesStayApartAndAllPixelsStayCovered) {
    struct Case {
        const char* what;
        std::vector<PixelRect> in;
        std::size_t most;
        std::vector<PixelRect> out;
    };
    // The gap is 5 in all cases. Boxes ending at 10 and starting at 14 are 4 apart and merge. In
    // the third-rectangle case the outer two are 20 apart, but the middle one is 2 from each and
    // joins them. With at most 2 allowed, joining the first two covers 110 x 10 = 1100 pixels,
    // against 10 x 310 = 3100 for the first and third.
    const Case cases[] = {
        {"far apart", {{0, 0, 10, 10}, {100, 100, 110, 110}}, 6, {{0, 0, 10, 10}, {100, 100, 110, 110}}},
        {"overlapping", {{0, 0, 10, 10}, {5, 5, 20, 20}}, 6, {{0, 0, 20, 20}}},
        {"closer than the gap", {{0, 0, 10, 10}, {14, 0, 24, 10}}, 6, {{0, 0, 24, 10}}},
        {"a merge reaches a third", {{0, 0, 10, 10}, {30, 0, 40, 10}, {12, 0, 28, 10}}, 6, {{0, 0, 40, 10}}},
        {"empty ones dropped", {{5, 5, 5, 20}, {0, 0, 10, 10}}, 6, {{0, 0, 10, 10}}},
        {"too many: the cheapest pair merges", {{0, 0, 10, 10}, {100, 0, 110, 10}, {0, 300, 10, 310}}, 2,
         {{0, 0, 110, 10}, {0, 300, 10, 310}}},
    };
    for (const Case& c : cases) {
        const std::vector<PixelRect> out = common::MergeRects(c.in, 5, c.most);
        EXPECT_EQ(out, c.out) << c.what;
        // This holds whatever the expected list says: a changed pixel outside the result would
        // keep its old picture on screen. Empty inputs have no pixels to cover.
        for (const PixelRect& r : c.in) {
            if (r.Empty()) continue;
            EXPECT_TRUE(std::any_of(out.begin(), out.end(), [&](const PixelRect& o) { return Inside(r, o); })) << c.what;
        }
    }
}

// A label asked again for the same fit every frame gets the kept one; a different box, size or
// weight is fitted afresh, even for more texts than are kept.
TEST(TextFitKept, AnswersOnlyTheSameQuestion) {
    const std::string words = "Play the falling cells game with friends tonight";
    const common::FittedText wide = common::FitText(words, 900, 200, 60, 10, true);
    // Twenty other texts come between the two identical questions, so the last answer has to be
    // right whether it was kept or fitted afresh.
    for (int i = 0; i < 20; ++i) common::FitText("filler " + std::to_string(i), 300, 100, 40, 10, false);
    const common::FittedText narrow = common::FitText(words, 300, 200, 60, 10, true);
    EXPECT_LT(narrow.size, wide.size);
    EXPECT_GT(std::count(narrow.text.begin(), narrow.text.end(), '\n'), std::count(wide.text.begin(), wide.text.end(), '\n'));
    const common::FittedText again = common::FitText(words, 900, 200, 60, 10, true);
    EXPECT_EQ(again.text, wide.text);
    EXPECT_EQ(again.size, wide.size);
    // Same words and box, but 30 asked for instead of 60. An answer looked up without the size
    // would return the one found for 60.
    EXPECT_EQ(common::FitText(words, 900, 200, 30, 10, true).size, 30);
}

}  // namespace
