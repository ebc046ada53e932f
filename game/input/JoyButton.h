#pragma once
// The on-screen fast-drop button: tells whether a pointer is held down on it.
#include "engine/core/Component.h"
#include "engine/input/CachedButton.h"

namespace game {

// Pressed goes true when a pointer goes down on the button and false on a pointer-up; the game
// controller also clears it at every landing and while paused. Only edges set it, so a finger (or
// the desktop's "FastDrop" key) that stays down after that clearing does not press it again.
class JoyButton : public eng::Component {
public:
    static constexpr const char* kFastDropButton = "FastDrop";

    bool Pressed = false;

    void OnPointerDown() override;
    void OnPointerUp() override;
    void OnFrame() override;

private:
    eng::CachedButton fastDrop_{kFastDropButton};
};

}  // namespace game
