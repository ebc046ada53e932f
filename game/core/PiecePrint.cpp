/*
 * Remembers a piece's root transform and cell places, and tells by exact comparison whether any
 * has changed. Take overwrites the earlier print; Matches changes nothing and gives up at the
 * first difference.
 */
#include "game/core/PiecePrint.h"

#include "game/core/Shape.h"

namespace game {
namespace {
bool Same(eng::Vec3 a, eng::Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
}  // namespace

void PiecePrint::Take(const Shape& s) {
    const eng::Entity& root = s.entity();
    const auto& kids = s.Cells();
    taken_ = !root.parent() && kids.size() <= kMostCells;
    if (!taken_) return;
    slot_ = s.slot();
    generation_ = s.generation();
    at_ = root.localPosition();
    rotation_ = root.localRotation();
    scale_ = root.localScale();
    count_ = kids.size();
    for (std::size_t i = 0; i < count_; ++i) cells_[i] = {kids[i], kids[i]->alive(), kids[i]->localPosition()};
}

bool PiecePrint::Matches(const Shape& s) const {
    const eng::Entity& root = s.entity();
    const auto& kids = s.Cells();
    // Equal counts are required before the loop, which keeps its index inside both lists.
    if (!taken_ || s.slot() != slot_ || s.generation() != generation_ || root.parent() || kids.size() != count_ || !Same(root.localPosition(), at_) ||
        root.localRotation() != rotation_ || root.localScale() != scale_)
        return false;
    for (std::size_t i = 0; i < count_; ++i) {
        const Cell& c = cells_[i];
        // The stored pointer is only compared, never followed. Order counts too: the same cells
        // listed differently do not match.
        if (kids[i] != c.entity || kids[i]->alive() != c.alive || !Same(kids[i]->localPosition(), c.place)) return false;
    }
    return true;
}

}  // namespace game
