#include "game/rotation/Block1.h"

#include "engine/core/World.h"
#include "game/core/Board.h"
#include "game/core/GameController.h"
#include "game/core/Ghost.h"
#include "game/core/Shape.h"
#include "game/rotation/ActivePiece.h"
#include "game/rotation/Block.h"

namespace game {

Shape* Block1::Active() const { return gcontrol ? gcontrol->activeShape.get() : nullptr; }

void Block1::RefreshCells() {
    Shape* s = Active();
    if (!s) return;
    rtobj = s->rtobj;
    rt1obj = s->rt1obj;
    rt2obj = s->rt2obj;
    rt3obj = s->rt3obj;
    rt4obj = s->rt4obj;
}

void Block1::OnStart() {
    eng::World& w = world();
    ghost = w.FindComponent<Ghost>();
    GamerControl = w.FindByTag("GameController");
    if (GamerControl) gcontrol = GamerControl->GetComponent<GameController>();
    RefreshCells();
    Shape* s = Active();
    if (s && rtobj) rtobj->SetTag("block1");
    ghostShape = w.FindByName("GhostShape");
    gameBoard = w.FindComponent<Board>();
    if (s) s->top = false;
    if (eng::Entity* g = ghostShape.get()) {
        if (Shape* gs = g->GetComponent<Shape>()) {
            gsobj = gs->rtobj;
            gs1obj = gs->rt1obj;
            gs2obj = gs->rt2obj;
            gs3obj = gs->rt3obj;
        }
        g->SetTag("Player");
        for (auto* c : {gsobj.get(), gs1obj.get(), gs2obj.get(), gs3obj.get()})
            if (c) c->SetTag("Player");
    }
}

void Block1::OnFixedStep() {
    Shape* s = Active();
    if (!s) return;
    RefreshCells();
    if (eng::Entity* ref = rtobj.get())
        if (Block* b = ref->GetComponent<Block>()) currentpositions = b->currentpositions;
    s->canRotate = false;
    const float y = s->entity().Position().y;
    if (y == 22.0f || y == 21.0f) s->top = false;
    const eng::Input& in = world().input();
    if (in.KeyHeld(eng::Key::N) || in.ButtonPressed("ToggleRotation")) {
        shapemove();
        return;
    }
    activeblock = activeblock1;
}

bool Block1::shapemove() {
    if (!gcontrol) {
        GamerControl = world().FindByTag("GameController");
        if (GamerControl) gcontrol = GamerControl->GetComponent<GameController>();
    }
    if (!gameBoard) gameBoard = world().FindComponent<Board>();
    Shape* s = Active();
    if (!s) return false;
    RefreshCells();
    return StepActivePiece(world(), *s, gameBoard.get(), Block::ReducedTable(), currentpositions, ghost.get());
}

void Block1::turnmove() {
    RefreshCells();
    if (rtobj && rt3obj) {
        const eng::Vec3 p = rt3obj->Position();
        rtobj->SetPosition({p.x + 1, p.y, p.z});
    }
    if (ghost) ghost->Reset();
}

}  // namespace game
