#pragma once
// The one interpreter of the rotation tables: at most one step of the active piece per call.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "game/rotation/RotationTable.h"

namespace game::rotation {

// What one step needs of the active piece and does to it. The real implementation sits on the
// game's components; tests use a fake.
class StepTarget {
public:
    virtual ~StepTarget() = default;
    virtual std::string_view PieceName() const = 0;
    virtual eng::Vec3 PiecePosition() const = 0;            // pivot, world
    virtual bool PieceIsValid() const = 0;                  // the board's validity test, now
    virtual bool HasCell(Cell c) const = 0;
    virtual eng::Vec3 CellPosition(Cell c) const = 0;       // world
    virtual float CellRotationZ(Cell c) const = 0;          // world, degrees
    // First collider hit by a 2D ray, or nullopt; returns the hit object's name.
    virtual std::optional<std::string> CastRay(eng::Vec2 from, eng::Vec2 dir, float length) const = 0;
    virtual std::string_view Letter() const = 0;            // the reference cell's current state letter
    virtual bool Top() const = 0;                           // the piece's top flag
    virtual void MoveReference(eng::Vec3 to) = 0;           // set the reference cell's world position
    // After a move, in this order: piece step number (only if pieceStep), own step number,
    // lock the letter ("aa"), store the next letter.
    virtual void CommitStep(int step, bool pieceStep, std::string_view next) = 0;
    virtual void Log(std::string line) = 0;
};

enum class StepOutcome {
    NoSection,  // no section has the piece's name, or its section's guards refuse
    NoRow,      // the section applies, but no row for the current letter does
    Stepped,    // the reference cell moved and the next letter is stored
    HeldAtTop,  // a hold-at-top row put the reference cell back on its place; the letter stays
};

// At most one step: the section whose name matches and whose guards hold; the first row whose
// letter matches and whose guards, validity and ray allow it. Never more than one row applies.
StepOutcome TryStep(const RotationTable& table, StepTarget& piece);

// Whether the piece's section holds it back by a bound on its height from above (y < v, y <= v):
// the piece is still in the rows where pieces appear, where no walk starts. False when the table
// has no section of that name.
bool HeldBackHighUp(const RotationTable& table, std::string_view pieceName, eng::Vec3 pivot);

// World position of a place. Every cell the place names must exist (TryStep checks first).
eng::Vec3 Resolve(const Place& p, const StepTarget& piece);

}  // namespace game::rotation
