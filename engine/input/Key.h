#pragma once
// Raw keys, named in the words the input map and the input scripts use.
#include <optional>
#include <string_view>

namespace eng {

enum class Key : int {
    Unknown = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Space, Enter, Escape, Tab, Backspace,
    Left, Right, Up, Down,
    LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    // Gamepad buttons, as the game-controller mapping names them.
    PadA, PadB, PadX, PadY, PadBack, PadStart, PadLeftShoulder, PadRightShoulder,
    PadUp, PadDown, PadLeft, PadRight,
    Count
};

// "N", "Space", "Left", "F11", "PadA", "0".. "9"; case-sensitive as written here.
std::optional<Key> KeyFromName(std::string_view name);
std::string_view KeyName(Key key);

}  // namespace eng
