#include "game/core/PressBuffer.h"

#include "engine/input/Input.h"

namespace game {

void PressBuffer::Frame(const eng::Input& input, long frame) {
    // None of the buttons was pressed when last asked and no press came since: none is now, and
    // asking again (a search by name each) can wait for the next press.
    const std::uint64_t presses = input.PressCount();
    const bool ask = noneSince_ != presses;
    bool any = false;
    for (std::size_t i = 0; i < kKept.size(); ++i) {
        if (ask && input.ButtonPressed(kKept[i])) {
            pressedAt_[i] = frame;
            any = true;
        } else if (pressedAt_[i] != kNone && frame - pressedAt_[i] > kMaxFramesLate) {
            pressedAt_[i] = kNone;
        }
    }
    if (ask) noneSince_ = any ? std::nullopt : std::optional<std::uint64_t>(presses);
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
