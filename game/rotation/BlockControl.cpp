#include "game/rotation/BlockControl.h"

#include "engine/core/World.h"
#include "engine/physics2d/Physics2D.h"
#include "game/core/GameController.h"
#include "game/rotation/Block.h"

namespace game {

void BlockControl::OnStart() {
    GamerControl = world().FindByTag("GameController");
    if (GamerControl) gcontrol = GamerControl->GetComponent<GameController>();
    blockf = GetComponent<Block>();
}

void BlockControl::sahamove1() {
    if (Block* b = GetComponent<Block>()) b->shapemove();
}

void BlockControl::sahamove2() { sahamove1(); }

void BlockControl::OnContactBegin(eng::BoxCollider& nesne) {
    eng::Entity* p = nesne.entity().parent();
    if (!p || p->tag() != "block2") return;
    sahamove1();
    world().log().Write("degdi");
}

void BlockControl::OnContactStay(eng::BoxCollider& nesne) {
    eng::Entity* p = nesne.entity().parent();
    if (!p || p->tag() != "block2") return;
    sahamove1();
    world().log().Write("degiyor");
}

void BlockControl::OnContactEnd(eng::BoxCollider& nesne) {
    eng::Entity* p = nesne.entity().parent();
    if (!p || p->name() != "block2") return;
    sahamove2();
    world().log().Write("cikti");
}

}  // namespace game
