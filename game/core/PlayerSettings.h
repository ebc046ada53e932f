#pragma once
// The player's settings beside the sound switches in the store: the keyboard and pad repeat
// timing and whether the ghost piece shows. A value never stored (or 0) reads as the default,
// so a store from before these settings plays as it always did; a stored value outside a
// setting's range is taken at the nearest end of it.
#include <string_view>

#include "engine/store/Store.h"
#include "game/core/GameController.h"

namespace game {

struct StepSetting {
    std::string_view key;
    int fallback, low, high, step;

    int Read(const eng::Store& store) const;
    // The value one step up (+1) or down (-1), kept inside the range.
    int Stepped(const eng::Store& store, int direction) const;
};

// A volume in per cent, 0 to 100 in steps of 10. Here 0 is a real choice (silence), so only a
// value never stored reads as the default, 100.
struct VolumeSetting {
    std::string_view key;
    static constexpr int kStep = 10;

    int Read(const eng::Store& store) const;
    // One step up (+1) or down (-1) from the nearest step, kept inside 0 to 100.
    int Stepped(const eng::Store& store, int direction) const;
    float Fraction(const eng::Store& store) const { return static_cast<float>(Read(store)) / 100.0f; }
};

// The ranges are the game's (it plays what the panel shows).
inline constexpr StepSetting kRepeatDelay{GameController::kRepeatDelayKey, GameController::kDefaultRepeatDelayMs,
                                          GameController::kRepeatDelayLowMs, GameController::kRepeatDelayHighMs, 10};
inline constexpr StepSetting kRepeatInterval{GameController::kRepeatIntervalKey, 100, GameController::kRepeatIntervalLowMs,
                                             GameController::kRepeatIntervalHighMs, 10};
inline constexpr StepSetting kStartLevel{"set_start_level", 1, 1, 10, 1};
inline constexpr VolumeSetting kMusicVolume{"set_music_volume"};
inline constexpr VolumeSetting kFxVolume{"set_fx_volume"};
inline constexpr std::string_view kGhostOffKey = "set_ghost_off";

inline bool GhostShown(const eng::Store& store) { return store.Get(kGhostOffKey, 0) != 1; }

}  // namespace game
