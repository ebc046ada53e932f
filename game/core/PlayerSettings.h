#pragma once
// The player's settings beside the sound switches in the store: the keyboard and pad repeat
// timing and whether the ghost piece shows. A value never stored (or 0) reads as the default,
// so a store from before these settings plays as it always did; a stored value outside a
// setting's range is taken at the nearest end of it.
#include <string_view>

#include "engine/store/Store.h"

namespace game {

struct StepSetting {
    std::string_view key;
    int fallback, low, high, step;

    int Read(const eng::Store& store) const;
    // The value one step up (+1) or down (-1), kept inside the range.
    int Stepped(const eng::Store& store, int direction) const;
};

inline constexpr StepSetting kRepeatDelay{"set_repeat_delay_ms", 170, 100, 400, 10};
inline constexpr StepSetting kRepeatInterval{"set_repeat_interval_ms", 100, 30, 200, 10};
inline constexpr std::string_view kGhostOffKey = "set_ghost_off";

inline bool GhostShown(const eng::Store& store) { return store.Get(kGhostOffKey, 0) != 1; }

}  // namespace game
