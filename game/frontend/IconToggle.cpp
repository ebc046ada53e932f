/*
 * Swaps an image between two pictures, remembering the last state asked for so that start can
 * repeat it.
 */
#include "game/frontend/IconToggle.h"

#include "engine/core/Entity.h"
#include "engine/core/World.h"

namespace game {

void IconToggle::OnStart() { ToggleIcon(told_.value_or(defaultIconState)); }

void IconToggle::ToggleIcon(bool state) {
    told_ = state;
    // Looked up here, not in OnStart, because a call may come before start.
    if (!image) image = GetComponent<eng::Image>();
    eng::Image* img = image.get();
    if (!img || !iconTrue || !iconFalse) return;
    img->sprite = state ? iconTrue : iconFalse;
    world().RequestRedraw();
}

}  // namespace game
