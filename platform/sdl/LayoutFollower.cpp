#include "platform/sdl/LayoutFollower.h"

#include <string>

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/core/World.h"
#include "platform/sdl/DesktopWindow.h"

namespace sdl {
namespace {

// Whether the screen takes touches before the first one comes. SDL learns of a touch screen at
// its first touch; a browser says at once (a phone's page would otherwise put its banner over the
// menu's bottom row until the player's first tap).
bool HasTouchScreen() {
#ifdef __EMSCRIPTEN__
    if (EM_ASM_INT({ return (navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches) ? 1 : 0; }))
        return true;
#endif
    return SDL_GetNumTouchDevices() > 0;
}

}  // namespace

LayoutFollower::LayoutFollower(DesktopWindow& window, eng::World& world) : window_(window), world_(world) {
    // On a touch screen the touch controls show from the start.
    if (HasTouchScreen()) world_.layout().TouchSeen();
    canvas_ = world_.layout().Canvas();
    shown_ = world_.layout().shown();
    window_.SetCanvas(canvas_);
    Follow();
}

bool LayoutFollower::Follow() {
    int w = 0, h = 0;
    window_.Size(w, h);
    if (w > 0 && h > 0 && (w != width_ || h != height_)) {
        width_ = w;
        height_ = h;
        world_.layout().SetScreen(w, h);
    }
    const eng::Vec2 canvas = world_.layout().Canvas();
    if (canvas == canvas_) return false;
    canvas_ = canvas;
    window_.SetCanvas(canvas);
    // A canvas grown to the window's new shape is no news; another layout is.
    if (world_.layout().shown() == shown_) return true;
    shown_ = world_.layout().shown();
    world_.log().Write(std::string("desktop: ") + eng::OrientationName(world_.layout().shown()) + " layout for a " +
                       std::to_string(width_) + "x" + std::to_string(height_) + " window");
    return true;
}

}  // namespace sdl
