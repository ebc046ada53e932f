#pragma once
// Keeps the scene's layout in step with the window's shape: a window wider than tall shows the
// landscape layout, at start, on every resize and on switching to full screen; the renderer's
// canvas follows the layout, grown to the window's shape (a scene loaded meanwhile may show the
// other one). A touch screen shows the touch controls from the start.
#include "engine/core/Math.h"
#include "engine/ui/ScreenLayout.h"

namespace eng {
class World;
}

namespace sdl {

class DesktopWindow;

class LayoutFollower {
public:
    LayoutFollower(DesktopWindow& window, eng::World& world);
    // Once a frame, before the world runs it. True when the picture's frame changed.
    bool Follow();

private:
    DesktopWindow& window_;
    eng::World& world_;
    int width_ = 0, height_ = 0;
    eng::Vec2 canvas_;
    eng::Orientation shown_ = eng::Orientation::Portrait;
};

}  // namespace sdl
