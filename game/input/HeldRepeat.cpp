#include "game/input/HeldRepeat.h"

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/ui/Ui.h"
#include "game/core/PlayerSettings.h"

namespace game {
namespace {

float Seconds(int ms) { return static_cast<float>(ms) / 1000.0f; }

}  // namespace

void HeldRepeat::OnPointerDown() {
    held_ = true;
    timed_ = false;
    world().DueAt(world().TimeExact());
}

void HeldRepeat::OnPointerUp() { held_ = false; }

void HeldRepeat::OnDisable() { held_ = false; }

void HeldRepeat::OnFrame() {
    if (!held_) return;
    const float now = world().Time();
    // The press acted before this frame's clock moved on: its delay counts from this frame, as
    // a held key's does from the frame that served its press.
    if (!timed_) {
        timed_ = true;
        nextAt_ = now + Seconds(kRepeatDelay.Read(world().store()));
    } else if (now > nextAt_) {
        nextAt_ = now + Seconds(kRepeatInterval.Read(world().store()));
        if (auto* button = GetComponent<eng::Button>()) button->Click();
    }
    world().DueAt(nextAt_);
}

}  // namespace game
