#include "game/rotation/RotationCell.h"

#include "engine/core/World.h"
#include "game/core/Board.h"
#include "game/core/GameController.h"
#include "game/core/Ghost.h"
#include "game/core/Shape.h"
#include "game/rotation/ActivePiece.h"
#include "game/rotation/WalkPreview.h"

namespace game {

Shape* RotationCell::Active() const { return gcontrol ? gcontrol->activeShape.get() : nullptr; }

void RotationCell::RefreshCells() {
    if (Shape* s = Active()) CopyCells(*s);
}

void RotationCell::FindCollaborators() {
    eng::World& w = world();
    ghost = w.FindComponent<Ghost>();
    GamerControl = w.FindByTag("GameController");
    if (GamerControl) gcontrol = GamerControl->GetComponent<GameController>();
    RefreshCells();
    // Must follow RefreshCells, which fills rtobj from the active piece.
    if (Active() && rtobj) rtobj->SetTag("block1");
    ghostShape = w.FindByName("GhostShape");
    gameBoard = w.FindComponent<Board>();
}

bool RotationCell::StepBy(const rotation::RotationTable& table, int& ownStep) {
    if (!gcontrol) {
        GamerControl = world().FindByTag("GameController");
        if (GamerControl) gcontrol = GamerControl->GetComponent<GameController>();
    }
    if (!gameBoard) gameBoard = world().FindComponent<Board>();
    Shape* s = Active();
    if (!s) return false;
    RefreshCells();
    if (StepActivePiece(world(), *s, gameBoard.get(), table, ownStep, ghost.get())) return true;
    // Every way of asking for a step comes here, so this is where a refusal is seen.
    if (WalkPreview* preview = world().FindComponent<WalkPreview>()) preview->NoteRefusedRequest();
    return false;
}

void RotationCell::turnmove() {
    RefreshCells();
    if (rtobj && rt3obj) {
        const eng::Vec3 p = rt3obj->Position();
        // With rt3 at (4, 7) the reference cell lands on (5, 7).
        rtobj->SetPosition({p.x + 1, p.y, p.z});
    }
    if (ghost) ghost->Reset();
}

}  // namespace game
