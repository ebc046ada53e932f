#include "game/frontend/StarRotate.h"

#include <cmath>

#include "engine/core/Entity.h"
#include "engine/core/World.h"

namespace game {

void StarRotate::OnStart() { angle_ = entity().localRotation(); }

void StarRotate::OnFrame() {
    if (speed == 0) return;
    // Turned about the axis out of the screen, clockwise, and shown in steps of kShownStep: it
    // moves, and asks for a picture, only when the step changes, and says when that next happens
    // so the window can sleep till then.
    angle_ -= speed * world().DeltaTime();
    const float shown = std::round(angle_ / kShownStep) * kShownStep;
    entity().SetLocalRotation(shown);
    const float toNextStep = speed > 0 ? angle_ - (shown - kShownStep / 2) : (shown + kShownStep / 2) - angle_;
    world().DueAt(world().TimeExact() + toNextStep / std::abs(speed));
}

}  // namespace game
