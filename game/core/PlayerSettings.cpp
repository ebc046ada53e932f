#include "game/core/PlayerSettings.h"

#include <algorithm>

namespace game {

int StepSetting::Read(const eng::Store& store) const {
    const int v = store.Get(key, 0);
    return v == 0 ? fallback : std::clamp(v, low, high);
}

int StepSetting::Stepped(const eng::Store& store, int direction) const {
    return std::clamp(Read(store) + direction * step, low, high);
}

}  // namespace game
