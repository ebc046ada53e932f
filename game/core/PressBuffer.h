#pragma once
// Presses the one-action-a-frame input routine could not serve in their own frame: a press of
// Pause while a held arrow repeats, say. A kept press waits for the next frame in which no earlier
// test acts, for a few frames at most, and is served once.
//
// It also tells which held buttons were already down when a pause ended: those were pressed in
// the paused time, and count as up until they are let go.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/input/Input.h"

namespace game {

namespace detail {
template <std::size_t N>
constexpr std::size_t IndexOf(std::string_view button, const std::array<std::string_view, N>& list) {
    for (std::size_t i = 0; i < N; ++i)
        if (list[i] == button) return i;
    return N;
}
}  // namespace detail

class PressBuffer {
public:
    // The buttons whose presses are kept, and those whose hold repeats.
    static constexpr std::array<std::string_view, 5> kKept = {"MoveRight", "MoveLeft", "Pause", "HardDrop", "Hold"};
    static constexpr std::array<std::string_view, 3> kRepeating = {"MoveRight", "MoveLeft", "MoveDown"};
    // How late a kept press may still be served.
    static constexpr long kMaxFramesLate = 5;

    // A button of kKept or kRepeating by its place there, worked out when compiling: the
    // per-frame tests compare no names. A name in neither list does not compile.
    struct KeptButton {
        std::size_t index;
        consteval KeptButton(const char* name) : index(detail::IndexOf(name, kKept)) { Require(index < kKept.size()); }
    };
    struct RepeatingButton {
        std::size_t index;
        consteval RepeatingButton(const char* name) : index(detail::IndexOf(name, kRepeating)) {
            Require(index < kRepeating.size());
        }
    };

    // Once a frame, before the tests and outside the fixed steps (presses in the frame's sense):
    // notes this frame's presses and held buttons, and lets stale presses go.
    void Frame(const eng::Input& input, long frame);
    // Went down this frame, or earlier and not served yet.
    bool Pending(KeptButton b) const { return pressedAt_[b.index] != kNone; }
    // Some press is kept for a later frame.
    bool AnyPending() const {
        return std::any_of(pressedAt_.begin(), pressedAt_.end(), [](long at) { return at != kNone; });
    }
    void Served(KeptButton b) { pressedAt_[b.index] = kNone; }
    // Held when Frame looked (the input changes only between frames), and not since the paused
    // time.
    bool Held(RepeatingButton b) const { return held_[b.index] && !stale_[b.index]; }

    // Forgets every kept press; the held repeating buttons count as up until let go.
    void ForgetAll(const eng::Input& input);

private:
    // Not a constant expression when false: a name in neither list stops the build.
    static void NotAButtonOfTheList();
    static constexpr void Require(bool known) {
        if (!known) NotAButtonOfTheList();
    }

    static constexpr long kNone = -1;
    std::array<long, kKept.size()> pressedAt_ = {kNone, kNone, kNone, kNone, kNone};
    std::array<bool, kRepeating.size()> held_ = {};
    // The input's press count when Frame last found none of kKept pressed.
    std::optional<std::uint64_t> noneSince_;
    std::array<bool, kRepeating.size()> stale_ = {};
    // The buttons resolved for the input last asked (a component's world's, which outlives it).
    void Resolve(const eng::Input& input);
    const eng::Input* resolvedFor_ = nullptr;
    std::array<eng::Input::ButtonId, kKept.size()> keptIds_{};
    std::array<eng::Input::ButtonId, kRepeating.size()> repeatingIds_{};
};

}  // namespace game
