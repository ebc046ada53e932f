#pragma once
#include <optional>

#include "engine/core/World.h"
#include "game/rotation/RotationTable.h"

namespace game {

class Shape;
class Board;
class Ghost;

// One rotation step of the active piece by `table`, shared by Block and its reduced twin.
// `ownStep` is the step number of the component that makes the step. A step that would leave
// the piece overlapping landed cells or outside the board is undone, as every refused move is.
// A step is made only at full size: a piece still growing in has the wrong scale for every
// destination. Whatever started it, a step resets the ghost so it shows the new outline.
// Returns whether a step was made and kept.
bool StepActivePiece(eng::World& world, Shape& piece, Board* board, const rotation::RotationTable& table, int& ownStep,
                     Ghost* ghost);

// Where the next rotation request would put the reference cell: the same step by the same rows,
// tried on the piece and undone at once (nothing logged, nothing else changed). nullopt when the
// request would be refused.
std::optional<eng::Vec3> PreviewActivePieceStep(eng::World& world, Shape& piece, Board* board,
                                                const rotation::RotationTable& table);

// Why the next walk request would be refused now. The guards stay as they are; this only names
// them for the player.
enum class WalkRefusal {
    None,       // the request would make a step
    NotReady,   // no piece, or the piece is still growing in (or not yet out of whole-piece turning)
    HighUp,     // the piece is still in the rows where pieces appear
    Blocked,    // a wall, the floor or landed cells are in the way, or the place is off the walk
};

WalkRefusal WhyWalkRefused(eng::World& world, Shape& piece, Board* board, const rotation::RotationTable& table);

}  // namespace game
