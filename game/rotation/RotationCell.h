#pragma once
#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "game/core/Shape.h"
#include "game/rotation/RotationTable.h"

namespace game {

class GameController;
class Ghost;
class Board;

// What the rotation component and its reduced twin share: their view of the active piece (its
// reference and anchor cells), its collaborators, the step by a table, and the untested move.
class RotationCell : public eng::Component {
public:
    eng::Ref<Ghost> ghost;
    // The reference cell to the right of rt3, without any test; then the ghost is rebuilt.
    void turnmove();

protected:
    Shape* Active() const;
    void RefreshCells();
    // Inline: every cell of the board takes the active piece's cells at every fixed step.
    void CopyCells(const Shape& piece) {
        rtobj = piece.rtobj;
        rt1obj = piece.rt1obj;
        rt2obj = piece.rt2obj;
        rt3obj = piece.rt3obj;
        rt4obj = piece.rt4obj;
    }
    // The ghost, the controller, the active piece's cells, "GhostShape" and the board.
    void FindCollaborators();
    // One step by `table`, the cells read from the active piece now (after a hold swap those of
    // the last fixed step belong to the piece put aside).
    bool StepBy(const rotation::RotationTable& table, int& ownStep);

    eng::Ref<eng::Entity> GamerControl;
    eng::Ref<GameController> gcontrol;
    eng::Ref<eng::Entity> rtobj, rt1obj, rt2obj, rt3obj, rt4obj;
    eng::Ref<eng::Entity> ghostShape;
    eng::Ref<eng::Entity> gsobj, gs1obj, gs2obj, gs3obj, gs4obj;
    eng::Ref<Board> gameBoard;
};

}  // namespace game
