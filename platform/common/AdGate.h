#pragma once
// The player's input while a full-screen ad covers the app. The ad is all there is to touch: a
// press and release on its close button (or Escape, like a phone's back button) closes it, and
// nothing reaches the game behind it. A tap elsewhere on the card does nothing: our house ads
// lead nowhere, and "leaving the application" has no input-script verb, so a recorded game that
// tapped an ad would no longer replay to the same state.
#include <cstdint>
#include <map>
#include <utility>

#include "engine/core/Math.h"
#include "platform/common/AdLayout.h"

namespace eng {
class AdNetwork;
class World;
}  // namespace eng

namespace common {

class AdGate {
public:
    // Tells presses apart: the mouse, or a finger of a touch device.
    using PressId = std::pair<std::int64_t, std::int64_t>;
    static constexpr PressId kMouse{-1, -1};

    explicit AdGate(eng::World& world) : world_(world) {}

    // A full-screen ad is on screen.
    bool Covers() const;
    // `at` is a canvas point, y up.
    void Down(PressId press, eng::Vec2 at);
    // True when the release closed the ad: it was pressed and let go on the close button.
    bool Up(PressId press, eng::Vec2 at);
    // Escape: true when it closed the ad.
    bool Escape();
    // Enter or pad A, the keys that press a focused button: close an interstitial, or a rewarded
    // video once its reward is earned (a habitual press must not throw a reward away). True when
    // it closed the ad.
    bool Confirm();
    // Presses begun on an ad that is gone mean nothing any more.
    void Forget() { presses_.clear(); }

private:
    eng::AdNetwork* Network() const;
    bool Close();

    eng::World& world_;
    std::map<PressId, AdSpot> presses_;
};

}  // namespace common
