#include "game/core/Board.h"

#include "engine/core/World.h"
#include "game/core/GameController.h"
#include "game/core/Shape.h"
#include "game/core/Vectorf.h"

namespace game {

void Board::OnCreate() {
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    if (header < 0) header = 0;
    if (header > height) header = height;
    grid.assign(static_cast<std::size_t>(width * height), {});
    ++revision_;
}

void Board::OnStart() { DrawEmptyCells(); }

void Board::DrawEmptyCells() {
    if (!emptySprite) {
        world().log().Write("WARNING! Please assign the emptySprite object!");
        return;
    }
    for (int y = 0; y < height - header; ++y)
        for (int x = 0; x < width; ++x) {
            eng::Entity* e = world().Instantiate(*emptySprite, {static_cast<float>(x), static_cast<float>(y), 0}, 0);
            e->SetName("Board Space ( x = " + std::to_string(x) + " , y = " + std::to_string(y) + " )");
            e->SetParent(&entity(), true);
        }
}

eng::Entity* Board::At(int x, int y) const {
    if (!InGrid(x, y)) return nullptr;
    return grid[static_cast<std::size_t>(x * height + y)].get();
}

bool Board::IsOccupied(int x, int y, const Shape& shape) const {
    const eng::Entity* c = At(x, y);
    return c && c->parent() != &shape.entity();
}

bool Board::IsValidPosition(const Shape& shape) const {
    for (const eng::Entity* cell : shape.Cells()) {
        if (!cell->alive()) continue;
        const eng::Vec3 p = cell->Position();
        const int x = Vectorf::Cell(p.x), y = Vectorf::Cell(p.y);
        // Rows at or above the grid's height are outside it: never addressed, never valid.
        if (!IsWithinBoard(x, y) || y >= height) return false;
        if (IsOccupied(x, y, shape)) return false;
    }
    return true;
}

bool Board::StoreCell(eng::Entity& cell) {
    const eng::Vec3 p = cell.Position();
    const int x = Vectorf::Cell(p.x), y = Vectorf::Cell(p.y);
    if (!InGrid(x, y)) return false;
    eng::Ref<eng::Entity>& slot = Slot(x, y);
    if (slot && slot.get() != &cell) return false;  // a landing never overwrites a stored cell
    slot = &cell;
    ++revision_;
    cell.SetPosition({static_cast<float>(x), static_cast<float>(y), p.z});
    return true;
}

void Board::StoreShapeInGrid(Shape* shape) {
    if (!shape) return;
    // Copy: cells that cannot be stored are removed from the piece.
    const std::vector<eng::Entity*> cells = shape->Cells();
    for (eng::Entity* cell : cells) {
        if (!cell->alive() || StoreCell(*cell)) continue;
        // Keep the promise that every landed cell on screen is in the grid.
        const eng::Vec3 p = cell->Position();
        world().log().Write("board: a landed cell at (" + std::to_string(Vectorf::Cell(p.x)) + ", " +
                            std::to_string(Vectorf::Cell(p.y)) + ") has no free slot and is removed");
        world().Destroy(cell);
    }
}

bool Board::IsOverLimit(const Shape& shape) const {
    for (const eng::Entity* cell : shape.Cells())
        if (cell->alive() && cell->Position().y >= static_cast<float>(height - header)) return true;
    return false;
}

bool Board::IsComplete(int y) const {
    if (y < 0 || y >= height) return false;
    for (int x = 0; x < width; ++x)
        if (!At(x, y)) return false;
    return true;
}

void Board::ClearRow(int y) {
    if (y < 0 || y >= height) return;
    for (int x = 0; x < width; ++x) {
        eng::Ref<eng::Entity>& slot = Slot(x, y);
        if (eng::Entity* c = slot.get()) {
            counted_.erase(c);
            world().Destroy(c);
        }
        slot.reset();
    }
    ++revision_;
    world().RequestRedraw();
}

void Board::ShiftOneRowDown(int y) {
    if (y < 1 || y >= height) return;
    for (int x = 0; x < width; ++x) {
        eng::Ref<eng::Entity>& slot = Slot(x, y);
        eng::Entity* c = slot.get();
        if (!c) continue;
        Slot(x, y - 1) = c;
        slot.reset();
        ++revision_;
        c->Translate({0, -1, 0});
    }
}

void Board::ShiftRowsDown(int startY) {
    for (int y = std::max(startY, 1); y < height; ++y) ShiftOneRowDown(y);
}

void Board::ClearRowFx(int idx, int y) {
    if (idx < 0 || idx >= static_cast<int>(rowGlowFx.size())) return;
    ParticlePlayer* fx = rowGlowFx[static_cast<std::size_t>(idx)].get();
    if (!fx) return;
    fx->entity().SetPosition({0, static_cast<float>(y), -2});
    fx->Play();
}

void Board::KeepActivePieceClear(int removedRow) {
    // The rows above a removed one come down while the next piece is already falling: a piece
    // under an overhang would find a landed cell inside it. Such a piece lies wholly above the
    // removed (full) row, so it rides down with those rows and keeps its place among them.
    auto* gc = world().FindComponent<GameController>();
    Shape* s = gc ? gc->activeShape.get() : nullptr;
    if (!s || IsValidPosition(*s)) return;
    for (const eng::Entity* cell : s->Cells())
        if (cell->alive() && Vectorf::Cell(cell->Position().y) <= removedRow) return;
    s->MoveDown();
}

eng::Routine Board::ClearAllRows() {
    completedRows = 0;
    for (int y = 0; y < height; ++y) {
        if (!IsComplete(y)) continue;
        bool fresh = false;
        for (int x = 0; x < width; ++x) fresh = counted_.insert(At(x, y)).second || fresh;
        if (!fresh) continue;  // counted by an earlier landing whose run has not removed it yet
        ClearRowFx(completedRows, y);
        ++completedRows;
    }
    co_await eng::WaitSeconds{0.25f};
    int y = 0;
    while (y < height) {
        if (IsComplete(y)) {
            ClearRow(y);
            for (int r = y + 1; r < height; ++r) ShiftOneRowDown(r);
            KeepActivePieceClear(y);
            co_await eng::WaitSeconds{0.15f};
        } else {
            ++y;
        }
    }
}

}  // namespace game
