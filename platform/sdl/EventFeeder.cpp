#include "platform/sdl/EventFeeder.h"

#include <algorithm>

#include "engine/core/World.h"
#include "platform/common/InputRecorder.h"
#include "platform/sdl/DesktopWindow.h"
#include "platform/sdl/KeyMap.h"

namespace sdl {
namespace {

// SDL's axes run from -32768 to 32767, so a full push the negative way comes out a hair beyond -1.
constexpr float kStickRange = 32767.0f;

bool IsFullscreenToggle(const SDL_KeyboardEvent& key) {
    const SDL_Keycode sym = key.keysym.sym;
    if (sym == SDLK_F11) return true;
    // KMOD_ALT holds the bits of both Alt keys, so either one will do.
    return (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (key.keysym.mod & KMOD_ALT) != 0;
}

// The events an ad takes from the game. Window, quit and pad connection events are left out, so
// those are still handled while an ad is up.
bool IsPlayerInput(Uint32 type) {
    switch (type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION: return true;
        default: return false;
    }
}

}  // namespace

EventFeeder::EventFeeder(eng::World& world, Hooks hooks, std::vector<common::InputRecorder*> recorders)
    : world_(world), hooks_(std::move(hooks)), recorders_(std::move(recorders)), router_(world), adGate_(world) {
    std::erase(recorders_, nullptr);
    router_.SetObserver([this](common::PointerAction action, eng::Entity& element) {
        for (common::InputRecorder* r : recorders_) r->Pointer(world_.FramesRun(), action, world_, element);
    });
}

EventFeeder::~EventFeeder() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
}

void EventFeeder::Feed(const SDL_Event& event) {
    // The order of the test matters: AdCovers also releases held input and updates its state, and
    // it is to run for player input only.
    if (IsPlayerInput(event.type) && AdCovers()) return AdInput(event);
    switch (event.type) {
        case SDL_QUIT: quit_ = true; break;
        case SDL_WINDOWEVENT: Window(event.window); break;
        case SDL_KEYDOWN: Keyboard(event.key, true); break;
        case SDL_KEYUP: Keyboard(event.key, false); break;
        case SDL_MOUSEBUTTONDOWN: MouseButton(event.button, true); break;
        case SDL_MOUSEBUTTONUP: MouseButton(event.button, false); break;
        case SDL_MOUSEMOTION: MouseMotion(event.motion); break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: Finger(event.tfinger, event.type); break;
        // For an added pad `which` is a device index, for a removed one it is the instance id; the
        // two are not interchangeable.
        case SDL_CONTROLLERDEVICEADDED: PadAdded(event.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: PadRemoved(event.cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // A button with no engine key is dropped here, before it can become a holder in
            // padKeys_.
            if (auto k = KeyFromPadButton(static_cast<SDL_GameControllerButton>(event.cbutton.button)))
                PadChanges(padKeys_.Button(event.cbutton.which, *k, event.type == SDL_CONTROLLERBUTTONDOWN));
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                PadChanges(padKeys_.Stick(event.caxis.which, event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY,
                                          static_cast<float>(event.caxis.value) / kStickRange));
            break;
        // After either reset the contents of render targets can be gone, so the picture has to be
        // drawn again though the game has not changed.
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET: Repaint(); break;
        default: break;
    }
}

void EventFeeder::Keyboard(const SDL_KeyboardEvent& key, bool down) {
    // Auto-repeat would flip full screen back and forth for as long as F11 is held.
    if (key.repeat) return;
    // The window's own command: the game never sees it.
    if (down && IsFullscreenToggle(key)) {
        if (hooks_.toggleFullscreen) hooks_.toggleFullscreen();
        return;
    }
    if (auto k = KeyFromKeyboard(key.keysym.sym, key.keysym.scancode)) SetKey(*k, down);
}

void EventFeeder::SetKey(eng::Key key, bool down) {
    eng::Input& input = world_.input();
    const bool before = input.KeyHeld(key);
    input.SetKey(key, down);
    if (before != down)
        for (common::InputRecorder* r : recorders_) r->Key(world_.FramesRun(), key, down);
}

void EventFeeder::MouseButton(const SDL_MouseButtonEvent& button, bool down) {
    // A finger already arrived as a finger; its copy as a mouse would count it twice.
    if (button.which == SDL_TOUCH_MOUSEID || button.button != SDL_BUTTON_LEFT) return;
    const eng::Vec2 at = hooks_.mouseToCanvas(static_cast<float>(button.x), static_cast<float>(button.y));
    if (down) {
        // A second press without a release between keeps the first touch and its id.
        if (mouseTouch_) return;
        mouseTouch_ = FreeTouchId();
        TouchDown(*mouseTouch_, at);
    } else if (mouseTouch_) {
        const int id = *mouseTouch_;
        mouseTouch_.reset();
        TouchUp(id, at);
    }
}

void EventFeeder::MouseMotion(const SDL_MouseMotionEvent& motion) {
    // Motion counts only while the left button holds a touch; plain hovering is not passed on.
    if (motion.which == SDL_TOUCH_MOUSEID || !mouseTouch_) return;
    TouchMove(*mouseTouch_, hooks_.mouseToCanvas(static_cast<float>(motion.x), static_cast<float>(motion.y)));
}

void EventFeeder::Finger(const SDL_TouchFingerEvent& finger, Uint32 type) {
    // A finger id is unique only within its touch device, so the pair is the key.
    const auto key = std::make_pair(finger.touchId, finger.fingerId);
    const eng::Vec2 at = hooks_.fingerToCanvas(finger.x, finger.y);
    auto it = fingers_.find(key);
    if (type == SDL_FINGERDOWN) {
        // A finger already down keeps its id; a new one would leave the old touch held with
        // nothing to end it.
        if (it != fingers_.end()) return;
        // A finger: the touch controls show from now on (the mouse's stand-in touches do not count).
        if (world_.layout().TouchSeen()) world_.RequestRedraw();
        const int id = FreeTouchId();
        fingers_[key] = id;
        TouchDown(id, at);
    } else if (it != fingers_.end()) {
        const int id = it->second;
        if (type == SDL_FINGERMOTION) {
            TouchMove(id, at);
        } else {
            // Erasing ends the iterator's life, which is why the id was copied out first.
            fingers_.erase(it);
            TouchUp(id, at);
        }
    }
}

// The first touch, mouse or finger, is id 0: that is the touch the script format records.
int EventFeeder::FreeTouchId() const {
    // Takes the lowest id not in use, shared by mouse and fingers: with 0 and 2 live the next
    // touch is 1, and once 0 is lifted the next one is 0 again.
    int id = 0;
    while (touches_.count(id)) ++id;
    return id;
}

void EventFeeder::TouchDown(int id, eng::Vec2 at) {
    touches_[id] = at;
    Touch(id, eng::TouchPhase::Began, at);
    router_.Down(id, at);
}

void EventFeeder::TouchMove(int id, eng::Vec2 at) {
    touches_[id] = at;
    Touch(id, eng::TouchPhase::Moved, at);
}

void EventFeeder::TouchUp(int id, eng::Vec2 at) {
    // Frees the id for the next touch; the position still travels on in `at`.
    touches_.erase(id);
    Touch(id, eng::TouchPhase::Ended, at);
    router_.Up(id, at);
}

void EventFeeder::Touch(int id, eng::TouchPhase phase, eng::Vec2 at) {
    world_.input().TouchEvent(id, phase, at);
    if (id == 0)
        for (common::InputRecorder* r : recorders_) r->Touch(world_.FramesRun(), phase, at);
}

void EventFeeder::KeepWithinLargestSize(Uint32 windowId) {
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    if (!window) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    constexpr int most = DesktopWindow::kLargestSide;
    if (w > most || h > most) SDL_SetWindowSize(window, std::min(w, most), std::min(h, most));
}

void EventFeeder::Window(const SDL_WindowEvent& window) {
    switch (window.event) {
        case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: FocusLost(); break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            KeepWithinLargestSize(window.windowID);
            Repaint();
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: Repaint(); break;
        default: break;
    }
}

// Nothing may stay held while the player is elsewhere: a key let go in another window would
// otherwise keep a piece moving.
void EventFeeder::FocusLost() {
    const long frame = world_.FramesRun();
    ReleaseHeld(frame);
    for (common::InputRecorder* r : recorders_) r->Focus(frame);
    if (hooks_.focusLost) hooks_.focusLost();
}

void EventFeeder::ReleaseHeld(long frame) {
    eng::Input& input = world_.input();
    for (common::InputRecorder* r : recorders_) {
        // In the order ReleaseAll lets go, so the replay's releases arrive as the game saw them.
        for (int k = 1; k < static_cast<int>(eng::Key::Count); ++k)
            if (input.KeyHeld(static_cast<eng::Key>(k))) r->Key(frame, static_cast<eng::Key>(k), false);
        if (auto t = touches_.find(0); t != touches_.end()) r->Touch(frame, eng::TouchPhase::Cancelled, t->second);
    }
    input.ReleaseAll();
    touches_.clear();
    fingers_.clear();
    mouseTouch_.reset();
    padKeys_.Clear();
    router_.CancelAll();
}

// Asked at each input event rather than each frame: an ad that came and went between two events
// held nothing back, and one that is up lets go of what was held before any of its input counts.
bool EventFeeder::AdCovers() {
    const bool covers = adGate_.Covers();
    // Only on the change from uncovered to covered. Say Left is held when an ad comes up and the
    // player then lets go: that key-up finds covers true and adCovered_ false, so Left is released
    // here, and AdInput then ignores the event itself.
    if (covers && !adCovered_) ReleaseHeld(world_.FramesRun());
    if (!covers) adGate_.Forget();
    adCovered_ = covers;
    return covers;
}

void EventFeeder::AdInput(const SDL_Event& event) {
    const long frame = world_.FramesRun();
    bool closed = false;
    switch (event.type) {
        case SDL_KEYDOWN:
            if (event.key.repeat) break;
            if (IsFullscreenToggle(event.key)) {
                if (hooks_.toggleFullscreen) hooks_.toggleFullscreen();
            } else if (event.key.keysym.sym == SDLK_ESCAPE) {
                closed = adGate_.Escape();
            } else if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) {
                closed = adGate_.Confirm();
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if (event.cbutton.button == SDL_CONTROLLER_BUTTON_A) closed = adGate_.Confirm();
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const SDL_MouseButtonEvent& button = event.button;
            if (button.which == SDL_TOUCH_MOUSEID || button.button != SDL_BUTTON_LEFT) break;
            const eng::Vec2 at = AdPoint(hooks_.mouseToCanvas(static_cast<float>(button.x), static_cast<float>(button.y)));
            if (event.type == SDL_MOUSEBUTTONDOWN) adGate_.Down(common::AdGate::kMouse, at);
            else closed = adGate_.Up(common::AdGate::kMouse, at);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP: {
            const SDL_TouchFingerEvent& finger = event.tfinger;
            const common::AdGate::PressId press{finger.touchId, finger.fingerId};
            const eng::Vec2 at = AdPoint(hooks_.fingerToCanvas(finger.x, finger.y));
            if (event.type == SDL_FINGERDOWN) adGate_.Down(press, at);
            else closed = adGate_.Up(press, at);
            break;
        }
        default: break;  // the rest is the game's, and the game is covered
    }
    if (closed)
        for (common::InputRecorder* r : recorders_) r->AdClose(frame);
}

void EventFeeder::PadAdded(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) {
        world_.log().Write(std::string("desktop: a gamepad could not be opened: ") + SDL_GetError());
        return;
    }
    // The device index can shift as pads come and go; the instance id stays with the pad while it
    // is connected, and the button, axis and removal events carry it.
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    // Opening an open pad again only counts it twice; keep one hold on it.
    if (pads_.count(id)) {
        SDL_GameControllerClose(pad);
        return;
    }
    pads_[id] = pad;
    const char* name = SDL_GameControllerName(pad);
    world_.log().Write(std::string("desktop: gamepad connected: ") + (name ? name : "unnamed"));
}

void EventFeeder::PadRemoved(SDL_JoystickID id) {
    // Keys go first, and even for a pad that is not in pads_: an unplugged pad sends no more
    // releases, so its keys would stay down.
    PadChanges(padKeys_.Remove(id));
    auto it = pads_.find(id);
    if (it == pads_.end()) return;
    SDL_GameControllerClose(it->second);
    pads_.erase(it);
    world_.log().Write("desktop: gamepad disconnected");
}

void EventFeeder::PadChanges(const std::vector<KeyChange>& changes) {
    for (const KeyChange& c : changes) SetKey(c.key, c.down);
}

void EventFeeder::Repaint() {
    if (hooks_.repaint) hooks_.repaint();
}

}  // namespace sdl
