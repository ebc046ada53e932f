#include "game/core/PressBuffer.h"

#include "engine/input/Input.h"

namespace game {

void PressBuffer::Resolve(const eng::Input& input) {
    if (resolvedFor_ == &input) return;
    for (std::size_t i = 0; i < kKept.size(); ++i) keptIds_[i] = input.Button(kKept[i]);
    for (std::size_t i = 0; i < kRepeating.size(); ++i) repeatingIds_[i] = input.Button(kRepeating[i]);
    resolvedFor_ = &input;
}

void PressBuffer::Frame(const eng::Input& input, long frame) {
    Resolve(input);
    // None of the buttons was pressed when last asked and no press came since: none is now, and
    // asking again (a search by name each) can wait for the next press.
    const std::uint64_t presses = input.PressCount();
    const bool ask = noneSince_ != presses;
    bool any = false;
    for (std::size_t i = 0; i < kKept.size(); ++i) {
        if (ask && input.ButtonPressed(keptIds_[i])) {
            pressedAt_[i] = frame;
            any = true;
        } else if (pressedAt_[i] != kNone && frame - pressedAt_[i] > kMaxFramesLate) {
            pressedAt_[i] = kNone;
        }
    }
    if (ask) noneSince_ = any ? std::nullopt : std::optional<std::uint64_t>(presses);
    for (std::size_t i = 0; i < kRepeating.size(); ++i) {
        held_[i] = input.ButtonHeld(repeatingIds_[i]);
        if (!held_[i]) stale_[i] = false;
    }
}

void PressBuffer::ForgetAll(const eng::Input& input) {
    pressedAt_.fill(kNone);
    Resolve(input);
    for (std::size_t i = 0; i < kRepeating.size(); ++i) stale_[i] = input.ButtonHeld(repeatingIds_[i]);
}

}  // namespace game
