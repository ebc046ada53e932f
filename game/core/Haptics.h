#pragma once
// A short vibration where the device has a motor (a phone's browser): a piece landing, rows
// cleared, a level up and game over each feel different. The player switches it in the settings;
// it is on by default where the device can vibrate, and a stored 0 keeps it off.
#include <string_view>

#include "engine/core/World.h"

namespace game {

inline constexpr std::string_view kVibrateKey = "kayit_vibrate";

enum class Haptic { Landing, Clear, LevelUp, GameOver };

bool VibrationOn(const eng::World& world);
void ToggleVibration(eng::World& world);
// Vibrates for `what` when the switch is on.
void Feel(eng::World& world, Haptic what);

}  // namespace game
