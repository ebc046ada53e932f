#pragma once
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Routine.h"
#include "game/core/ParticlePlayer.h"

namespace game {

class Shape;

// The playing field: the grid of landed cells, the validity test, storing, and row clearing.
// One unit is one cell; the cell in column x and row y sits at world (x, y).
class Board final : public eng::Component {
public:
    std::vector<eng::Ref<eng::Entity>> grid;  // [x * height + y]
    std::vector<eng::Ref<ParticlePlayer>> rowGlowFx = std::vector<eng::Ref<ParticlePlayer>>(4);
    eng::Ref<eng::Entity> emptySprite;
    int height = 30;
    int width = 10;
    int header = 8;
    int completedRows = 0;

    void OnCreate() override;
    void OnStart() override;

    void DrawEmptyCells();
    bool IsWithinBoard(int x, int y) const { return x >= 0 && x < width && y >= 0; }
    bool IsOccupied(int x, int y, const Shape& shape) const;
    bool IsValidPosition(const Shape& shape) const;
    void StoreShapeInGrid(Shape* shape);
    bool IsOverLimit(const Shape& shape) const;
    bool IsComplete(int y) const;
    void ClearRow(int y);
    void ShiftOneRowDown(int y);
    void ShiftRowsDown(int startY);
    void ClearRowFx(int idx, int y);
    eng::Routine ClearAllRows();

    eng::Entity* At(int x, int y) const;
    bool InGrid(int x, int y) const { return x >= 0 && x < width && y >= 0 && y < height; }
    // Stores one cell at its rounded place, snapping it there; false if the place is outside the
    // grid or already holds another cell.
    bool StoreCell(eng::Entity& cell);
    // Counts the changes of the landed cells (stored, removed, shifted) and of what the
    // rotation's rays meet among the pieces: a place worked out from the board holds while the
    // count stays the same.
    std::uint64_t revision() const { return revision_; }
    void NoteRaysChanged() { ++revision_; }

private:
    void KeepActivePieceClear(int removedRow);
    eng::Ref<eng::Entity>& Slot(int x, int y) { return grid[static_cast<std::size_t>(x * height + y)]; }
    // Cells of rows already counted by a row-clearing run that has not removed them yet: a row
    // still full at a second landing is counted, and scored, once.
    std::unordered_set<const eng::Entity*> counted_;
    std::uint64_t revision_ = 0;
};

}  // namespace game
