#include "game/core/PressBuffer.h"

#include "engine/input/Input.h"

namespace game {

std::size_t PressBuffer::IndexOf(std::string_view button, const auto& list) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == button) return i;
    return list.size();
}

void PressBuffer::Frame(const eng::Input& input, long frame) {
    for (std::size_t i = 0; i < kKept.size(); ++i) {
        if (input.ButtonPressed(kKept[i])) pressedAt_[i] = frame;
        else if (pressedAt_[i] != kNone && frame - pressedAt_[i] > kMaxFramesLate) pressedAt_[i] = kNone;
    }
    for (std::size_t i = 0; i < kRepeating.size(); ++i)
        if (!input.ButtonHeld(kRepeating[i])) stale_[i] = false;
}

bool PressBuffer::Pending(std::string_view button) const {
    const std::size_t i = IndexOf(button, kKept);
    return i < kKept.size() && pressedAt_[i] != kNone;
}

void PressBuffer::Served(std::string_view button) {
    if (const std::size_t i = IndexOf(button, kKept); i < kKept.size()) pressedAt_[i] = kNone;
}

bool PressBuffer::Held(const eng::Input& input, std::string_view button) const {
    const std::size_t i = IndexOf(button, kRepeating);
    return input.ButtonHeld(button) && !(i < kRepeating.size() && stale_[i]);
}

void PressBuffer::ForgetAll(const eng::Input& input) {
    pressedAt_.fill(kNone);
    for (std::size_t i = 0; i < kRepeating.size(); ++i) stale_[i] = input.ButtonHeld(kRepeating[i]);
}

}  // namespace game
