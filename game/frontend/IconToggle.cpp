#include "game/frontend/IconToggle.h"

#include "engine/core/Entity.h"
#include "engine/core/World.h"

namespace game {

void IconToggle::OnStart() {
    image = GetComponent<eng::Image>();
    ToggleIcon(defaultIconState);
}

void IconToggle::ToggleIcon(bool state) {
    eng::Image* img = image.get();
    if (!img || !iconTrue || !iconFalse) return;
    img->sprite = state ? iconTrue : iconFalse;
    world().RequestRedraw();
}

}  // namespace game
