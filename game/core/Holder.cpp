/*
 * Parks a single piece, shrunk, at the holder's place; Catch ignores a new piece until Release has
 * emptied the slot.
 */
#include "game/core/Holder.h"

#include "engine/core/World.h"
#include "game/core/Shape.h"

namespace game {

void Holder::Catch(Shape* shape) {
    if (heldShape || !shape || !holderXform) return;
    eng::Entity& e = shape->entity();
    e.SetPosition(holderXform->Position() + shape->queueOffset);
    e.SetLocalScale(scale_);
    e.SetLocalRotation(0);
    heldShape = shape;
    world().RequestRedraw();
}

Shape* Holder::Release() {
    Shape* s = heldShape.get();
    if (!s) return nullptr;
    s->entity().SetLocalScale(1);
    heldShape.reset();
    // Release clears this flag but does not test it.
    canRelease = false;
    return s;
}

}  // namespace game
