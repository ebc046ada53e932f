/*
 * Translates between Key values and their text names through one table indexed by the numeric
 * value of the key.
 */
#include "engine/input/Key.h"

#include <array>

namespace eng {
namespace {

// The order must follow Key exactly: Key::Num0 is 27 and entry 27 is "0". A surplus name fails to
// compile, but a missing one shifts the later names and leaves an empty entry at the end.
constexpr std::array<std::string_view, static_cast<int>(Key::Count)> kNames = {
    "Unknown",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U",
    "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "Space", "Enter", "Escape", "Tab", "Backspace",
    "Left", "Right", "Up", "Down",
    "LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "LeftAlt", "RightAlt",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "PadA", "PadB", "PadX", "PadY", "PadBack", "PadStart", "PadLeftShoulder", "PadRightShoulder",
    "PadUp", "PadDown", "PadLeft", "PadRight",
};

}  // namespace

// Starts at 1, so the text "Unknown" is refused like any other unlisted name.
std::optional<Key> KeyFromName(std::string_view name) {
    for (int i = 1; i < static_cast<int>(Key::Count); ++i)
        if (kNames[static_cast<size_t>(i)] == name) return static_cast<Key>(i);
    return std::nullopt;
}

std::string_view KeyName(Key key) {
    const int i = static_cast<int>(key);
    if (i <= 0 || i >= static_cast<int>(Key::Count)) return "Unknown";
    return kNames[static_cast<size_t>(i)];
}

}  // namespace eng
