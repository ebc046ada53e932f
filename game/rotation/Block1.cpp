#include "game/rotation/Block1.h"

#include "engine/core/World.h"
#include "game/core/Board.h"
#include "game/core/GameController.h"
#include "game/core/Ghost.h"
#include "game/core/Shape.h"
#include "game/rotation/ActivePiece.h"
#include "game/rotation/Block.h"
#include "game/rotation/RotationTables.h"

namespace game {

void Block1::OnStart() {
    FindCollaborators();
    Shape* s = Active();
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
    // Block steps on the rotation key only while this flag is clear, so clearing it here opens
    // that path too.
    s->canRotate = false;
    const float y = s->entity().Position().y;
    // An exact match: a pivot at 21.5 leaves the flag as it was.
    if (y == 22.0f || y == 21.0f) s->top = false;
    const eng::Input& in = world().input();
    if (in.KeyHeld(eng::Key::N) || in.ButtonPressed("ToggleRotation")) {
        shapemove();
        return;
    }
    activeblock = activeblock1;
}

bool Block1::shapemove() { return StepBy(RotationTables::Reduced(world()), currentpositions); }

}  // namespace game
