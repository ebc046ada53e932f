#pragma once
// A piece on a small grid model, standing in for the game's components in the rotation tests.
// Cells are world positions; landed cells are whole-number grid places that rays see as 1x1 boxes.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "game/rotation/RotationStep.h"

namespace game::rotation::fake {

// The shipped tables. The test build points CELLFALL_ASSETS at the assets folder; otherwise
// the folder is found from this header's place in the checkout.
inline std::filesystem::path ShippedTablePath(std::string_view file) {
#ifdef CELLFALL_ASSETS
    const std::filesystem::path assets = CELLFALL_ASSETS;
#else
    const std::filesystem::path assets = std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "assets";
#endif
    return assets / "rotation" / file;
}

struct GridPos {
    int x = 0, y = 0;
    auto operator<=>(const GridPos&) const = default;
};

// A piece template: cells relative to the pivot, and the reference cell's first letter.
struct Template {
    std::string kind;  // "ShapeL"
    eng::Vec2 ref;
    std::vector<std::pair<Cell, eng::Vec2>> anchors;  // rt1 .. rt4 as the template has them
    std::string letter;
};

class FakePiece final : public StepTarget {
public:
    FakePiece(const Template& t, eng::Vec3 pivotAt) : name(t.kind + "(Clone)"), pivot(pivotAt), letter(t.letter) {
        cells[Cell::Ref] = pivot + eng::Vec3(t.ref.x, t.ref.y, 0);
        for (const auto& [cell, offset] : t.anchors) cells[cell] = pivot + eng::Vec3(offset.x, offset.y, 0);
    }

    // --- the model, set freely by tests
    std::string name;
    eng::Vec3 pivot;
    std::map<Cell, eng::Vec3> cells;
    std::map<Cell, float> rotationZ;  // degrees; absent means not turned
    std::string letter;
    bool top = false;
    std::set<GridPos> landed;
    int columns = 10, rows = 30;
    std::optional<bool> validity;  // when set, replaces the board test

    // --- what the interpreter did
    struct Ray {
        eng::Vec2 from, dir;
        float length;
    };
    mutable std::vector<Ray> rays;
    std::vector<std::string> logLines;
    std::vector<std::string> calls;  // "move (x, y, z)" and "commit step piece next", in order
    int pieceStepNumber = 1, ownStepNumber = 1;

    eng::Vec3 Ref() const { return cells.at(Cell::Ref); }

    bool OnBoard(eng::Vec3 p) const {
        const GridPos g = Grid(p);
        return IsWhole(p) && g.x >= 0 && g.x < columns && g.y >= 0 && g.y < rows;
    }

    // --- StepTarget
    std::string_view PieceName() const override { return name; }
    eng::Vec3 PiecePosition() const override { return pivot; }
    bool PieceIsValid() const override {
        if (validity) return *validity;
        return std::all_of(cells.begin(), cells.end(),
                           [&](const auto& c) { return OnBoard(c.second) && !landed.contains(Grid(c.second)); });
    }
    bool HasCell(Cell c) const override { return cells.contains(c); }
    eng::Vec3 CellPosition(Cell c) const override { return cells.at(c); }
    float CellRotationZ(Cell c) const override {
        auto it = rotationZ.find(c);
        return it == rotationZ.end() ? 0.0f : it->second;
    }

    // The piece's own anchor cells have live bodies in the game, so they block rays as landed cells
    // do; the reference cell's body is off and never counts.
    std::optional<std::string> CastRay(eng::Vec2 from, eng::Vec2 dir, float length) const override {
        rays.push_back({from, dir, length});
        std::optional<std::string> best;
        float bestT = std::numeric_limits<float>::infinity();
        auto consider = [&](eng::Vec2 centre, const std::string& what) {
            if (auto t = Enter(from, dir, length, centre); t && *t < bestT) {
                bestT = *t;
                best = what;
            }
        };
        for (const GridPos& g : landed) consider({static_cast<float>(g.x), static_cast<float>(g.y)}, "landed");
        for (const auto& [cell, pos] : cells)
            if (cell != Cell::Ref) consider(pos.xy(), std::string(CellName(cell)));
        return best;
    }

    std::string_view Letter() const override { return letter; }
    bool Top() const override { return top; }
    void MoveReference(eng::Vec3 to) override {
        cells[Cell::Ref] = to;
        calls.push_back("move " + eng::ToText(to));
    }
    // The game locks the letter ("aa") until the next fixed step; the fake releases the lock at once.
    void CommitStep(int step, bool pieceStep, std::string_view next) override {
        if (pieceStep) pieceStepNumber = step;
        ownStepNumber = step;
        letter = std::string(next);
        calls.push_back("commit " + std::to_string(step) + (pieceStep ? " piece " : " ") + letter);
    }
    void Log(std::string line) override { logLines.push_back(std::move(line)); }

private:
    static bool IsWhole(eng::Vec3 p) { return p.x == std::round(p.x) && p.y == std::round(p.y); }
    static GridPos Grid(eng::Vec3 p) {
        return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
    }

    // Where the segment from + t*dir, t in [0, length], first touches the 1x1 box around `centre`;
    // a segment that starts inside the box enters it at t = 0.
    static std::optional<float> Enter(eng::Vec2 from, eng::Vec2 dir, float length, eng::Vec2 centre) {
        float lo = 0.0f, hi = length;
        const float o[2] = {from.x, from.y}, d[2] = {dir.x, dir.y}, c[2] = {centre.x, centre.y};
        for (int axis = 0; axis < 2; ++axis) {
            const float minB = c[axis] - 0.5f, maxB = c[axis] + 0.5f;
            if (d[axis] == 0.0f) {
                if (o[axis] < minB || o[axis] > maxB) return std::nullopt;
                continue;
            }
            float t1 = (minB - o[axis]) / d[axis], t2 = (maxB - o[axis]) / d[axis];
            if (t1 > t2) std::swap(t1, t2);
            lo = std::max(lo, t1);
            hi = std::min(hi, t2);
            if (lo > hi) return std::nullopt;
        }
        return lo;
    }
};

}  // namespace game::rotation::fake
