#include "game/rotation/RotationStep.h"

#include <initializer_list>
#include <stdexcept>

namespace game::rotation {

namespace {

// The bounds differ at equality: with value 19, YBelow refuses a pivot at 19 while YAtMost and
// YAtLeast accept it.
bool Holds(const Guard& g, eng::Vec3 pivot) {
    const float v = static_cast<float>(g.value);
    switch (g.kind) {
        case GuardKind::XNot: return pivot.x != v;
        case GuardKind::YNot: return pivot.y != v;
        case GuardKind::YBelow: return pivot.y < v;
        case GuardKind::YAtLeast: return pivot.y >= v;
        case GuardKind::YAtMost: return pivot.y <= v;
    }
    return false;
}

// An empty list holds, so a row or section without guards applies at any pivot.
bool AllHold(const std::vector<Guard>& guards, eng::Vec3 pivot) {
    for (const Guard& g : guards)
        if (!Holds(g, pivot)) return false;
    return true;
}

eng::Vec2 Direction(Heading h) {
    switch (h) {
        case Heading::Up: return {0, 1};
        case Heading::Down: return {0, -1};
        case Heading::Left: return {-1, 0};
        case Heading::Right: return {1, 0};
    }
    return {0, -1};
}

// The first cell that the row needs but the piece lacks, if any. A template that misses an anchor
// would otherwise read a cell that is not there.
std::optional<Cell> MissingCell(const Row& row, const StepTarget& piece) {
    std::vector<Cell> needed = {Cell::Ref,          row.destination.xFrom, row.destination.yFrom,
                                row.destination.zFrom};
    // The hold place counts only for rows that can hold; other rows may leave its cells absent.
    if (row.holdAtWhenTop) needed.insert(needed.end(), {row.at.xFrom, row.at.yFrom, row.at.zFrom});
    if (row.ray && row.ray->frameOf) needed.push_back(*row.ray->frameOf);
    for (Cell c : needed)
        if (!piece.HasCell(c)) return c;
    return std::nullopt;
}

// The name of what the row's ray hits, or nullopt when the way is free.
std::optional<std::string> Cast(const RayTest& ray, const StepTarget& piece) {
    const eng::Vec3 ref = piece.CellPosition(Cell::Ref);
    const eng::Vec2 from{ref.x + static_cast<float>(ray.fromDx), ref.y + static_cast<float>(ray.fromDy)};
    // With a frame cell the ray turns with that cell: at 0 degrees it points straight down.
    const eng::Vec2 dir =
        ray.frameOf ? eng::RotateZ({0, -1}, piece.CellRotationZ(*ray.frameOf)) : Direction(ray.heading);
    return piece.CastRay(from, dir, 1.0f);
}

StepOutcome TryRows(const Section& section, StepTarget& piece, eng::Vec3 pivot) {
    const std::string letter(piece.Letter());
    for (const Row& row : section.rows) {
        if (row.state != letter) continue;
        if (!AllHold(row.guards, pivot)) continue;
        // Asked after letter and guards, so rows for other letters cost no board test.
        if (row.requireValid && !piece.PieceIsValid()) continue;
        // Has to precede Cast and Resolve, which read these cells; here a gap skips the row
        // instead of throwing.
        if (auto missing = MissingCell(row, piece)) {
            piece.Log("rotation: " + section.pieceName + " state '" + row.state + "' needs " +
                      std::string(CellName(*missing)) + ", which the piece does not have");
            continue;
        }
        // Tested before the ray, so a piece with its top flag set is held even when the way is
        // blocked.
        if (row.holdAtWhenTop && piece.Top()) {
            piece.MoveReference(Resolve(row.at, piece));
            return StepOutcome::HeldAtTop;
        }
        if (row.ray) {
            if (auto hit = Cast(*row.ray, piece)) {
                if (row.logWhenBlocked) {
                    const eng::Vec3 ref = piece.CellPosition(Cell::Ref);
                    piece.Log("Hitting: " + eng::ToText(ref + eng::Vec3(0, -1, 0)));
                    piece.Log("Hitting Obje: " + *hit);
                    piece.Log("rt pos: " + eng::ToText(ref));
                }
                // A later row with the same letter may still offer a free destination.
                continue;
            }
        }
        // Resolved before the move, so offsets from the reference cell count from its old
        // position.
        piece.MoveReference(Resolve(row.destination, piece));
        piece.CommitStep(row.step, row.pieceStep, row.next);
        // Returning here, not relying on the lock, keeps a target whose letter changes at once
        // (as a test fake may) from taking a second step in the same call.
        return StepOutcome::Stepped;
    }
    return StepOutcome::NoRow;
}

}  // namespace

eng::Vec3 Resolve(const Place& p, const StepTarget& piece) {
    for (Cell c : {p.xFrom, p.yFrom, p.zFrom})
        if (!piece.HasCell(c)) throw std::logic_error("rotation: place names " + std::string(CellName(c)) +
                                                      ", which the piece does not have");
    // Each axis may come from a different cell: x 3 with dx 1 gives 4, y 7 with dy -1 gives 6, and
    // z is taken unchanged.
    return {piece.CellPosition(p.xFrom).x + static_cast<float>(p.dx),
            piece.CellPosition(p.yFrom).y + static_cast<float>(p.dy), piece.CellPosition(p.zFrom).z};
}

bool HeldBackHighUp(const RotationTable& table, std::string_view pieceName, eng::Vec3 pivot) {
    const Section* section = table.Find(pieceName);
    if (!section) return false;
    for (const Guard& g : section->guards)
        if ((g.kind == GuardKind::YBelow || g.kind == GuardKind::YAtMost) && !Holds(g, pivot)) return true;
    return false;
}

StepOutcome TryStep(const RotationTable& table, StepTarget& piece) {
    const eng::Vec3 pivot = piece.PiecePosition();
    for (const Section& section : table.sections) {
        if (section.pieceName != piece.PieceName()) continue;
        if (!AllHold(section.guards, pivot)) continue;
        if (section.requireValid && !piece.PieceIsValid()) continue;
        // Returns even when no row applies, so the order of sections sharing a name matters.
        return TryRows(section, piece, pivot);
    }
    return StepOutcome::NoSection;
}

}  // namespace game::rotation
