/*
 * Translates SDL's key and button codes into engine keys by range arithmetic and switches, with no
 * state. A keyboard key is tried by its label and then by its place; a code without an engine key
 * gives nullopt, which the caller has to skip.
 */
#include "platform/sdl/KeyMap.h"

namespace sdl {
namespace {

using eng::Key;

// Counts on the engine's keys lying in the same unbroken order as SDL's: SDLK_c - SDLK_a is 2, so
// the result is two after Key::A, which must be C.
Key Offset(Key first, int by) { return static_cast<Key>(static_cast<int>(first) + by); }

std::optional<Key> FromKeycode(SDL_Keycode sym) {
    // SDL gives a letter key its lower-case code whatever Shift is doing, so one range is enough.
    if (sym >= SDLK_a && sym <= SDLK_z) return Offset(Key::A, sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9) return Offset(Key::Num0, sym - SDLK_0);
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return Offset(Key::F1, sym - SDLK_F1);
    switch (sym) {
        case SDLK_SPACE: return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Enter;
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_TAB: return Key::Tab;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_LSHIFT: return Key::LeftShift;
        case SDLK_RSHIFT: return Key::RightShift;
        case SDLK_LCTRL: return Key::LeftCtrl;
        case SDLK_RCTRL: return Key::RightCtrl;
        case SDLK_LALT: return Key::LeftAlt;
        case SDLK_RALT: return Key::RightAlt;
        default: return std::nullopt;
    }
}

// Covers letters and digits only; the other keys are named by their keycode.
std::optional<Key> FromScancode(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return Offset(Key::A, code - SDL_SCANCODE_A);
    // The scancodes run 1..9 then 0.
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return Offset(Key::Num1, code - SDL_SCANCODE_1);
    if (code == SDL_SCANCODE_0) return Key::Num0;
    return std::nullopt;
}

}  // namespace

std::optional<eng::Key> KeyFromKeyboard(SDL_Keycode sym, SDL_Scancode scancode) {
    // On a Russian layout the key at N's place has the keycode 1090, which no case above knows, so
    // its scancode gives Key::N. A French layout's top-row 1 reports an ampersand and becomes Num1
    // the same way.
    if (auto k = FromKeycode(sym)) return k;
    return FromScancode(scancode);
}

// The d-pad gives the same four keys as the left stick, so two parts of one pad can hold one key;
// PadState sorts that out.
std::optional<eng::Key> KeyFromPadButton(SDL_GameControllerButton button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return Key::PadA;
        case SDL_CONTROLLER_BUTTON_B: return Key::PadB;
        case SDL_CONTROLLER_BUTTON_X: return Key::PadX;
        case SDL_CONTROLLER_BUTTON_Y: return Key::PadY;
        case SDL_CONTROLLER_BUTTON_BACK: return Key::PadBack;
        case SDL_CONTROLLER_BUTTON_START: return Key::PadStart;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return Key::PadLeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return Key::PadRightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return Key::PadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Key::PadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Key::PadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Key::PadRight;
        default: return std::nullopt;
    }
}

}  // namespace sdl
