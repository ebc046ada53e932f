#pragma once
// Presses the one-action-a-frame input routine could not serve in their own frame: a press of
// Pause while a held arrow repeats, say. A kept press waits for the next frame in which no earlier
// test acts, for a few frames at most, and is served once.
//
// It also tells which held buttons were already down when a pause ended: those were pressed in
// the paused time, and count as up until they are let go.
#include <algorithm>
#include <array>
#include <string_view>

namespace eng {
class Input;
}

namespace game {

class PressBuffer {
public:
    // The buttons whose presses are kept, and those whose hold repeats.
    static constexpr std::array<std::string_view, 5> kKept = {"MoveRight", "MoveLeft", "Pause", "HardDrop", "Hold"};
    static constexpr std::array<std::string_view, 3> kRepeating = {"MoveRight", "MoveLeft", "MoveDown"};
    // How late a kept press may still be served.
    static constexpr long kMaxFramesLate = 5;

    // Once a frame, before the tests: notes this frame's presses and lets stale ones go.
    void Frame(const eng::Input& input, long frame);
    // Went down this frame, or earlier and not served yet.
    bool Pending(std::string_view button) const;
    // Some press is kept for a later frame.
    bool AnyPending() const {
        return std::any_of(pressedAt_.begin(), pressedAt_.end(), [](long at) { return at != kNone; });
    }
    void Served(std::string_view button);
    // Held, and not since the paused time.
    bool Held(const eng::Input& input, std::string_view button) const;

    // Forgets every kept press; the held repeating buttons count as up until let go.
    void ForgetAll(const eng::Input& input);

private:
    static std::size_t IndexOf(std::string_view button, const auto& list);

    static constexpr long kNone = -1;
    std::array<long, kKept.size()> pressedAt_ = {kNone, kNone, kNone, kNone, kNone};
    std::array<bool, kRepeating.size()> stale_ = {};
};

}  // namespace game
