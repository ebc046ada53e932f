#include "game/core/PressBuffer.h"

#include "engine/input/Input.h"

namespace game {

void PressBuffer::Frame(const eng::Input& input, long frame) {
    for (std::size_t i = 0; i < kKept.size(); ++i) {
        if (input.ButtonPressed(kKept[i])) pressedAt_[i] = frame;
        else if (pressedAt_[i] != kNone && frame - pressedAt_[i] > kMaxFramesLate) pressedAt_[i] = kNone;
    }
    for (std::size_t i = 0; i < kRepeating.size(); ++i) {
        held_[i] = input.ButtonHeld(kRepeating[i]);
        if (!held_[i]) stale_[i] = false;
    }
}

void PressBuffer::ForgetAll(const eng::Input& input) {
    pressedAt_.fill(kNone);
    for (std::size_t i = 0; i < kRepeating.size(); ++i) stale_[i] = input.ButtonHeld(kRepeating[i]);
}

}  // namespace game
