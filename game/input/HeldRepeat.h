#pragma once
// Held on-screen arrows repeat as held arrow keys do: a button that acts on press is pressed
// again while a finger stays on it, first after the player's repeat delay, then at the player's
// repeat interval (the settings' "set_repeat_delay_ms" and "set_repeat_interval_ms"). Game time
// paces it, so nothing repeats while the game is paused.
#include "engine/core/Component.h"

namespace game {

class HeldRepeat final : public eng::Component {
public:
    void OnPointerDown() override;
    // Two fingers on the button: the first release already lets it go, as for the drop button.
    void OnPointerUp() override;
    void OnDisable() override;
    void OnFrame() override;

    bool held() const { return held_; }

private:
    bool held_ = false;
    bool timed_ = false;
    float nextAt_ = 0;
};

}  // namespace game
