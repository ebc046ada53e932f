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

int VolumeSetting::Read(const eng::Store& store) const {
    return store.Has(key) ? std::clamp(store.Get(key), 0, 100) : 100;
}

int VolumeSetting::Stepped(const eng::Store& store, int direction) const {
    const int nearest = (Read(store) + kStep / 2) / kStep * kStep;
    return std::clamp(nearest + direction * kStep, 0, 100);
}

}  // namespace game
