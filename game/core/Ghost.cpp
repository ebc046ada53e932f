#include "game/core/Ghost.h"

#include <tuple>

#include "engine/core/World.h"
#include "game/core/Board.h"
#include "game/core/GameController.h"
#include "game/core/PlayerSettings.h"
#include "game/core/Shape.h"

namespace game {

namespace {
void SwitchOffColliders(eng::Entity& root) {
    std::vector<eng::BoxCollider*> colliders;
    root.GetComponentsInChildren(colliders);
    for (auto* c : colliders) c->SetEnabled(false);
}
}  // namespace

void Ghost::OnStart() {
    GamerControl = world().FindByTag("GameController");
    if (GamerControl) gcontrol = GamerControl->GetComponent<GameController>();
    // Read once here, so a setting changed later does not reach this component.
    shown_ = GhostShown(world().store());
}

void Ghost::OnFrame() {
    if (world().input().KeyHeld(eng::Key::N) || rotate_.Pressed(world().input())) {
        // Goes through the controller, so the ghost reset is the one it refers to, which need not
        // be this one.
        if (gcontrol && gcontrol->ghost) gcontrol->ghost->Reset();
    }
}

void Ghost::DrawGhost(Shape* originalShape, Board* gameBoard) {
    if (!originalShape || !gameBoard) return;
    // The resting place follows from the piece's cells and the landed ones alone.
    if (ghostShape_ && placedOn_.get() == gameBoard && boardRevision_ == gameBoard->revision() &&
        placedFor_.Matches(*originalShape))
        return;
    const eng::Entity& orig = originalShape->entity();
    // The copy is moved up to the piece and probed down again; only where it comes to rest
    // changes the picture.
    const auto restingPlace = [](const eng::Entity& e) { return std::tuple(e.Position(), e.Rotation(), e.LossyScale()); };
    const bool hadCopy = ghostShape_.get() != nullptr;
    const auto before = hadCopy ? restingPlace(ghostShape_->entity()) : decltype(restingPlace(orig)){};
    Shape* ghost = nullptr;
    {
        eng::World::RedrawHold hold(world());
        ghost = PlaceCopy(*originalShape, *gameBoard);
    }
    if (!ghost || !hadCopy || before != restingPlace(ghost->entity())) world().RequestRedraw();
    // Taken even when no copy came out: ghostShape_ is then empty, which alone defeats the early
    // return, and the next call tries again.
    placedFor_.Take(*originalShape);
    placedOn_ = gameBoard;
    boardRevision_ = gameBoard->revision();
}

Shape* Ghost::PlaceCopy(Shape& originalShape, Board& gameBoard) {
    eng::Entity& orig = originalShape.entity();
    Shape* ghost = ghostShape_.get();
    if (ghost) {
        ghost->entity().SetPosition(orig.Position());
        ghost->entity().SetRotation(orig.Rotation());
        ghost->entity().SetLocalScale(1);
        SwitchOffColliders(ghost->entity());
    } else {
        eng::Entity* copy = world().Instantiate(orig, orig.Position(), orig.Rotation(), false);
        if (!copy) return nullptr;
        copy->SetName("GhostShape");
        copy->SetLocalScale(orig.localScale());
        std::vector<eng::SpriteRenderer*> pictures;
        copy->GetComponentsInChildren(pictures);
        for (auto* p : pictures) {
            p->color = color;
            if (cellSprite) p->sprite = cellSprite;
            if (!shown_) p->SetEnabled(false);
        }
        SwitchOffColliders(*copy);
        ghost = copy->GetComponent<Shape>();
        ghostShape_ = ghost;
        if (!ghost) return nullptr;
    }
    hitBottom_ = false;
    // Straight down from where the piece is, as far as the board allows.
    for (int guard = 0; guard <= gameBoard.height + 64; ++guard) {
        ghost->MoveDown();
        if (!gameBoard.IsValidPosition(*ghost)) {
            ghost->MoveUp();
            hitBottom_ = true;
            break;
        }
    }
    return ghost;
}

void Ghost::Reset() {
    if (Shape* g = ghostShape_.get()) world().Destroy(&g->entity());
    ghostShape_.reset();
}

}  // namespace game
