/*
 * Moves a piece by changing its root, which carries the cells along. Turns are quarter turns and
 * do nothing once canRotate is false; moves ignore that flag.
 */
#include "game/core/Shape.h"

#include "engine/core/World.h"
#include "game/core/GameController.h"

namespace game {

void Shape::OnStart() {
    GamerControl = world().FindByTag("GameController");
    if (GamerControl) gcontrol = GamerControl->GetComponent<GameController>();
}

void Shape::Move(eng::Vec3 d) {
    entity().Translate(d);
    world().RequestRedraw();
}

void Shape::RotateRight() {
    // Clockwise is negative: from 0 this sets -90.
    if (canRotate) entity().SetLocalRotation(entity().localRotation() - 90);
}

void Shape::RotateLeft() {
    if (canRotate) entity().SetLocalRotation(entity().localRotation() + 90);
}

void Shape::RotateClockwise(bool rotateClockwise) {
    if (rotateClockwise) RotateRight();
    else RotateLeft();
}

}  // namespace game
