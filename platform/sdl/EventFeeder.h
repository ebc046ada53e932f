#pragma once
// Turns the window's events into the engine's input: keys, the mouse and fingers as touches and
// pointer presses on on-screen elements, gamepads as pad keys. Fed between the input's
// BeginFrame and the world's frame; whatever it feeds, it also hands to each recorder given.
// While a full-screen ad covers the app the player's input goes to the ad instead (AdGate), and
// what was held when it came up is let go, so nothing stays pressed behind it.
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <SDL.h>

#include "engine/core/Math.h"
#include "engine/input/Input.h"
#include "platform/common/AdGate.h"
#include "platform/common/PointerRouter.h"
#include "platform/sdl/PadState.h"

namespace eng {
class World;
}

namespace common {
class InputRecorder;
}

namespace sdl {

class EventFeeder {
public:
    struct Hooks {
        std::function<eng::Vec2(float x, float y)> mouseToCanvas;   // a mouse event's place → canvas, y up
        std::function<eng::Vec2(float x, float y)> fingerToCanvas;  // a finger event's place → canvas, y up
        std::function<void()> toggleFullscreen;
        std::function<void()> repaint;    // the picture on screen was lost or changed size
        std::function<void()> focusLost;  // the game's own reaction, after the input is released
        // A canvas point → the full-screen ad's portrait canvas (none: the same point).
        std::function<eng::Vec2(eng::Vec2 at)> canvasToAds;
    };

    // Null recorders are left out.
    EventFeeder(eng::World& world, Hooks hooks, std::vector<common::InputRecorder*> recorders);
    ~EventFeeder();
    EventFeeder(const EventFeeder&) = delete;
    EventFeeder& operator=(const EventFeeder&) = delete;

    void Feed(const SDL_Event& event);
    bool QuitRequested() const { return quit_; }
    int OpenPads() const { return static_cast<int>(pads_.size()); }

private:
    void Keyboard(const SDL_KeyboardEvent& key, bool down);
    void SetKey(eng::Key key, bool down);
    void MouseButton(const SDL_MouseButtonEvent& button, bool down);
    void MouseMotion(const SDL_MouseMotionEvent& motion);
    void Finger(const SDL_TouchFingerEvent& finger, Uint32 type);
    void TouchDown(int id, eng::Vec2 at);
    void TouchMove(int id, eng::Vec2 at);
    void TouchUp(int id, eng::Vec2 at);
    void Touch(int id, eng::TouchPhase phase, eng::Vec2 at);
    int FreeTouchId() const;
    // A window made larger than DesktopWindow::kLargestSide (where no window manager keeps to
    // its largest size) is made that size again.
    static void KeepWithinLargestSize(Uint32 windowId);
    void Window(const SDL_WindowEvent& window);
    void FocusLost();
    void ReleaseHeld(long frame);
    bool AdCovers();
    void AdInput(const SDL_Event& event);
    eng::Vec2 AdPoint(eng::Vec2 canvasPoint) const { return hooks_.canvasToAds ? hooks_.canvasToAds(canvasPoint) : canvasPoint; }
    void PadAdded(int deviceIndex);
    void PadRemoved(SDL_JoystickID id);
    void PadChanges(const std::vector<KeyChange>& changes);
    void Repaint();

    eng::World& world_;
    Hooks hooks_;
    std::vector<common::InputRecorder*> recorders_;
    common::PointerRouter router_;
    common::AdGate adGate_;
    bool adCovered_ = false;  // as the last input event found it
    PadState padKeys_;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    std::optional<int> mouseTouch_;
    std::map<std::pair<SDL_TouchID, SDL_FingerID>, int> fingers_;
    std::map<int, eng::Vec2> touches_;  // live touches by id, at their latest position
    bool quit_ = false;
};

}  // namespace sdl
