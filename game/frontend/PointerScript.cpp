#include "game/frontend/PointerScript.h"

#include <string>

#include "engine/core/World.h"
#include "engine/physics2d/Physics2D.h"

namespace game {

void PointerScript::OnFrame() {
    eng::World& w = world();
    const float h = w.input().Axis("Horizontal");
    _horizantalMovement = {0, 0, -h};
    if (h != 0) {
        entity().SetLocalRotation(entity().localRotation() + _horizantalMovement.z * rspeed * w.DeltaTime());
        w.RequestRedraw();
    }
    if (w.input().KeyHeld(eng::Key::Space) && rtobj) {
        const eng::Vec3 p = rtobj->Position();
        eng::BoxCollider* hit = w.physics().RayCast({p.x, p.y - 1}, {-1, 0}, 1);
        w.log().Write(hit ? "Hitting Obje: " + hit->entity().name() : std::string("No Hitting"));
    }
}

}  // namespace game
