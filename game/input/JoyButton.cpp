#include "game/input/JoyButton.h"

#include "engine/core/World.h"
#include "engine/input/Input.h"

namespace game {

void JoyButton::OnPointerDown() { Pressed = true; }

// With two pointers on the button the first release already lets it go.
void JoyButton::OnPointerUp() { Pressed = false; }

void JoyButton::OnFrame() {
    // The desktop has no finger on the button: the key stands in for it.
    const eng::Input& input = world().input();
    if (fastDrop_.Pressed(input)) Pressed = true;
    if (fastDrop_.Released(input) && !fastDrop_.Held(input)) Pressed = false;
}

}  // namespace game
