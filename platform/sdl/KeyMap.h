#pragma once
// Which engine key a keyboard key or a gamepad button is.
#include <optional>

#include <SDL.h>

#include "engine/input/Key.h"

namespace sdl {

// Letters and digits go by what the key is labelled (the keycode), so the mnemonic keys (N to
// rotate, C to hold, P to pause) stay where the player reads them; a layout whose labels are not
// Latin falls back to the key's place on the board (the scancode).
std::optional<eng::Key> KeyFromKeyboard(SDL_Keycode sym, SDL_Scancode scancode);

std::optional<eng::Key> KeyFromPadButton(SDL_GameControllerButton button);

}  // namespace sdl
