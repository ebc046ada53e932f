#include "game/core/Haptics.h"

#include <vector>

namespace game {
namespace {

// Milliseconds on, off, on...: a landing is a tick, a clear a tap, a level up two taps, game
// over one long buzz. Short enough never to blur into the next event.
std::vector<int> Pattern(Haptic what) {
    switch (what) {
    case Haptic::Landing: return {12};
    case Haptic::Clear: return {35};
    case Haptic::LevelUp: return {40, 60, 40};
    case Haptic::GameOver: return {250};
    }
    return {};
}

}  // namespace

bool VibrationOn(const eng::World& world) {
    return world.store().Get(kVibrateKey, world.device().CanVibrate() ? 1 : 0) == 1;
}

void ToggleVibration(eng::World& world) { world.store().Set(kVibrateKey, VibrationOn(world) ? 0 : 1); }

void Feel(eng::World& world, Haptic what) {
    if (VibrationOn(world)) world.device().Vibrate(Pattern(what));
}

}  // namespace game
