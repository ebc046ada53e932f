// The desktop backend's input: keys and pads to engine keys, mouse and fingers to touches and
// presses on on-screen elements, focus loss, and the recording a replay is made from.
#ifdef CELLFALL_HAVE_SDL_BACKEND
#include <gtest/gtest.h>

#include <sstream>

#include "engine/core/EngineTypes.h"
#include "engine/core/World.h"
#include "platform/common/InputRecorder.h"
#include "platform/common/InputScript.h"
#include "platform/sdl/EventFeeder.h"
#include "platform/sdl/KeyMap.h"
#include "platform/sdl/PadState.h"

namespace {

using namespace eng;
using sdl::KeyChange;

TEST(KeyMap, KeyboardKeys) {
    // `sym` is what is printed on the key under the current layout, `code` is where the key sits.
    // An empty `key` means the engine has no key for it.
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode code;
        std::optional<Key> key;
    };
    // The label is tried first and the place second: (SDLK_a, place Q) gives A by its label, while
    // 0x0444 is no Latin letter and gives A by its place. Two keys may share an engine key, as
    // Return and the keypad's Enter do. Caps Lock and F13 must give nothing rather than a near
    // match.
    const std::vector<Case> cases = {
        {SDLK_a, SDL_SCANCODE_A, Key::A},
        {SDLK_z, SDL_SCANCODE_Z, Key::Z},
        {SDLK_n, SDL_SCANCODE_N, Key::N},
        // Labels win over places: on an AZERTY board the key labelled A sits where Q is.
        {SDLK_a, SDL_SCANCODE_Q, Key::A},
        // A label that is no Latin letter falls back to the place.
        {0x0444 /* Cyrillic ef */, SDL_SCANCODE_A, Key::A},
        {SDLK_0, SDL_SCANCODE_0, Key::Num0},
        {SDLK_9, SDL_SCANCODE_9, Key::Num9},
        {0x00e9 /* é on the 2 key */, SDL_SCANCODE_2, Key::Num2},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, Key::Space},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, Key::Enter},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, Key::Enter},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, Key::Escape},
        {SDLK_TAB, SDL_SCANCODE_TAB, Key::Tab},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, Key::Backspace},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, Key::Left},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, Key::Right},
        {SDLK_UP, SDL_SCANCODE_UP, Key::Up},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, Key::Down},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, Key::LeftShift},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, Key::RightShift},
        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, Key::LeftCtrl},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, Key::RightCtrl},
        {SDLK_LALT, SDL_SCANCODE_LALT, Key::LeftAlt},
        {SDLK_RALT, SDL_SCANCODE_RALT, Key::RightAlt},
        {SDLK_F1, SDL_SCANCODE_F1, Key::F1},
        {SDLK_F12, SDL_SCANCODE_F12, Key::F12},
        {SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, std::nullopt},
        {SDLK_F13, SDL_SCANCODE_F13, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(sdl::KeyFromKeyboard(c.sym, c.code), c.key) << SDL_GetKeyName(c.sym);
}

TEST(KeyMap, PadButtons) {
    const std::vector<std::pair<SDL_GameControllerButton, Key>> cases = {
        {SDL_CONTROLLER_BUTTON_A, Key::PadA},
        {SDL_CONTROLLER_BUTTON_B, Key::PadB},
        {SDL_CONTROLLER_BUTTON_X, Key::PadX},
        {SDL_CONTROLLER_BUTTON_Y, Key::PadY},
        {SDL_CONTROLLER_BUTTON_BACK, Key::PadBack},
        {SDL_CONTROLLER_BUTTON_START, Key::PadStart},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Key::PadLeftShoulder},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Key::PadRightShoulder},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, Key::PadUp},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::PadDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::PadLeft},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::PadRight},
    };
    for (const auto& [button, key] : cases) EXPECT_EQ(sdl::KeyFromPadButton(button), key) << button;
    // The guide button has no engine key, and the lookup must say so instead of falling back to
    // some other button.
    EXPECT_EQ(sdl::KeyFromPadButton(SDL_CONTROLLER_BUTTON_GUIDE), std::nullopt);
}

TEST(PadState, StickLeansPastHalfWay) {
    // PadState answers with changes, not states: an empty list means that nothing new happened.
    // Stick takes the pad, whether the axis is the vertical one, and the lean from -1 to 1.
    sdl::PadState pads;
    EXPECT_TRUE(pads.Stick(0, false, -0.4f).empty());
    // -0.4 is short of half way and presses nothing; -0.6 is past it and presses left. Leaning on
    // to -0.9 changes nothing, as left is already down.
    EXPECT_EQ(pads.Stick(0, false, -0.6f), (std::vector<KeyChange>{{Key::PadLeft, true}}));
    EXPECT_TRUE(pads.Stick(0, false, -0.9f).empty());
    // Straight across: left goes up before right goes down.
    EXPECT_EQ(pads.Stick(0, false, 0.7f), (std::vector<KeyChange>{{Key::PadLeft, false}, {Key::PadRight, true}}));
    EXPECT_EQ(pads.Stick(0, false, 0.1f), (std::vector<KeyChange>{{Key::PadRight, false}}));
    // On the vertical axis positive is down, as SDL reports it. The horizontal stick is at rest by
    // now, so its keys do not appear in the answer.
    EXPECT_EQ(pads.Stick(0, true, 0.8f), (std::vector<KeyChange>{{Key::PadDown, true}}));
    EXPECT_EQ(pads.Stick(0, true, -0.8f), (std::vector<KeyChange>{{Key::PadDown, false}, {Key::PadUp, true}}));
}

TEST(PadState, AKeyStaysDownWhileAnythingHoldsIt) {
    // Three things hold PadLeft in turn: pad 0's button, pad 0's stick and pad 1's button. The
    // first to press reports it down and the last to let go reports it up; the steps between
    // report nothing.
    sdl::PadState pads;
    EXPECT_EQ(pads.Button(0, Key::PadLeft, true), (std::vector<KeyChange>{{Key::PadLeft, true}}));
    EXPECT_TRUE(pads.Stick(0, false, -1).empty());
    EXPECT_TRUE(pads.Button(0, Key::PadLeft, false).empty()) << "the stick still leans left";
    EXPECT_TRUE(pads.Button(1, Key::PadLeft, true).empty());
    EXPECT_TRUE(pads.Stick(0, false, 0).empty()) << "the second pad still holds it";
    // Unplugging a pad lets go of what it held. Here pad 1 is the last holder, so the key comes
    // up; a second removal finds nothing to release.
    EXPECT_EQ(pads.Remove(1), (std::vector<KeyChange>{{Key::PadLeft, false}}));
    EXPECT_TRUE(pads.Remove(1).empty());
}

// A scene with a button, a plain picture over part of it, and a press-aware element.
class PressCounter : public Component {
public:
    // `ups` also counts a press that was cancelled or let go elsewhere, so it pairs with `downs`.
    // `clicks` rises through the Button's onClick alone.
    int downs = 0, ups = 0, clicks = 0;
    void OnPointerDown() override { ++downs; }
    void OnPointerUp() override { ++ups; }
    void Clicked() { ++clicks; }
};

struct FeederTest : ::testing::Test {
    TypeRegistry types;
    std::unique_ptr<World> world;
    std::ostringstream script;
    common::InputRecorder recorder{script};
    std::unique_ptr<sdl::EventFeeder> feeder;
    Entity* play = nullptr;
    Entity* pad = nullptr;
    PressCounter* counter = nullptr;
    PressCounter* padCounter = nullptr;
    int fullscreenToggles = 0, focusLosses = 0, repaints = 0;

    void SetUp() override {
        RegisterEngineTypes(types);
        types.Register<PressCounter>("PressCounter").Operation("Clicked", &PressCounter::Clicked);
        world = std::make_unique<World>(types);
        world->store().OpenInMemory();
        InputMap map;
        map.buttons["Rotate"] = {Key::Up, Key::PadA};
        world->input().SetMap(map);

        Entity* canvas = Element("Canvas", nullptr, {540, 960}, {1080, 1920});
        world->AddComponent<Image>(*canvas);  // a backdrop takes no presses
        play = Element("PlayButton", canvas, {540, 400}, {300, 100});
        counter = world->AddComponent<PressCounter>(*play);
        auto* button = world->AddComponent<Button>(*play);
        button->onClick.push_back({play, "PressCounter", "Clicked"});
        Entity* caption = Element("Caption", play, {540, 400}, {300, 100});
        world->AddComponent<Label>(*caption)->text = "play";  // text over the button does not take its press
        pad = Element("DropPad", canvas, {900, 200}, {200, 200});
        padCounter = world->AddComponent<PressCounter>(*pad);

        sdl::EventFeeder::Hooks hooks;
        // The tests speak in canvas units already, y up.
        hooks.mouseToCanvas = [](float x, float y) { return Vec2{x, y}; };
        hooks.fingerToCanvas = [](float x, float y) { return Vec2{x * 1080, y * 1920}; };
        hooks.toggleFullscreen = [this] { ++fullscreenToggles; };
        hooks.focusLost = [this] { ++focusLosses; };
        hooks.repaint = [this] { ++repaints; };
        feeder = std::make_unique<sdl::EventFeeder>(*world, hooks, std::vector<common::InputRecorder*>{&recorder});
    }

    Entity* Element(const std::string& name, Entity* parent, Vec2 at, Vec2 size) {
        Entity* e = world->CreateEntity(name, parent);
        e->SetPosition({at.x, at.y, 0});
        world->AddComponent<UiRect>(*e)->size = size;
        return e;
    }

    // Ends the current frame and opens the next. Until this is called a fresh press still reads as
    // pressed, a moved touch as moved and an ended touch as present, so tests check those states
    // before it and call it to clear them.
    void Frame() {
        world->RunFrame(1.0 / 60);
        world->input().BeginFrame();
    }

    // The defaults make a first press with no modifier. A `repeat` other than zero marks the
    // copies the system sends while a key is held.
    void Key(SDL_Keycode sym, SDL_Scancode code, bool down, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = code;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat;
        feeder->Feed(e);
    }
    // `which` names the mouse the event comes from. Tests pass SDL_TOUCH_MOUSEID to imitate the
    // mouse events SDL makes up from a touch.
    void Mouse(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.which = which;
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
        }
        feeder->Feed(e);
    }
    // The touch device is the same throughout, so fingers differ by their id alone.
    void Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        feeder->Feed(e);
    }
    void Window(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        feeder->Feed(e);
    }
    // `part` is a button or an axis depending on the event type, and `value` counts for axes
    // alone. It is SDL's raw range, -32768 to 32767, not the -1 to 1 that PadState takes.
    void Pad(Uint32 type, SDL_JoystickID which, Uint8 part, Sint16 value = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_CONTROLLERAXISMOTION) {
            e.caxis.which = which;
            e.caxis.axis = part;
            e.caxis.value = value;
        } else {
            e.cbutton.which = which;
            e.cbutton.button = part;
        }
        feeder->Feed(e);
    }

    // Parsing the recording and formatting it again checks that it can be read back, and gives one
    // string per event, led by the number of frames run before it.
    std::vector<std::string> ScriptLines() {
        std::vector<std::string> out;
        for (const headless::ScriptEvent& e : headless::ParseInputScript(script.str(), "recorded"))
            out.push_back(headless::FormatEvent(e));
        return out;
    }
};

TEST_F(FeederTest, KeysReachTheInputOnceAndWindowCommandsStayOut) {
    Key(SDLK_UP, SDL_SCANCODE_UP, true);
    EXPECT_TRUE(world->input().ButtonPressed("Rotate"));
    Frame();
    Key(SDLK_UP, SDL_SCANCODE_UP, true, KMOD_NONE, 1);  // held down: the system repeats it
    // The frame cleared the fresh press and the repeat must not bring it back, or holding the key
    // would rotate again and again. The key still counts as held.
    EXPECT_FALSE(world->input().ButtonPressed("Rotate"));
    EXPECT_TRUE(world->input().KeyHeld(Key::Up));
    Key(SDLK_UP, SDL_SCANCODE_UP, false);
    EXPECT_FALSE(world->input().KeyHeld(Key::Up));

    Key(SDLK_F11, SDL_SCANCODE_F11, true);
    Key(SDLK_F11, SDL_SCANCODE_F11, false);
    Key(SDLK_RETURN, SDL_SCANCODE_RETURN, true, KMOD_LALT);
    Key(SDLK_RETURN, SDL_SCANCODE_RETURN, false, KMOD_LALT);
    // Four events, two toggles: the presses of F11 and Alt+Enter act, their releases do not.
    EXPECT_EQ(fullscreenToggles, 2);
    EXPECT_FALSE(world->input().KeyHeld(Key::F11));
    Key(SDLK_RETURN, SDL_SCANCODE_RETURN, true);
    EXPECT_TRUE(world->input().KeyHeld(Key::Enter)) << "Enter alone is the game's";
    EXPECT_EQ(fullscreenToggles, 2);

    // Neither F11 nor Alt+Enter is listed, so a replay will not press keys the game never
    // received.
    EXPECT_EQ(ScriptLines(), (std::vector<std::string>{"0 key Up down", "1 key Up up", "1 key Enter down"}));
}

TEST_F(FeederTest, MouseIsTouchZeroAndClicksTheButtonUnderIt) {
    // Window y goes down; the tests' mapping keeps it, so (540, 400) is the button's centre.
    Mouse(SDL_MOUSEBUTTONDOWN, 540, 400);
    // An ASSERT, as the lines below read touch 0 and would have nothing to read if there were
    // none.
    ASSERT_EQ(world->input().TouchCount(), 1);
    EXPECT_EQ(world->input().GetTouch(0).id, 0);
    EXPECT_EQ(world->input().GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(counter->downs, 1);
    Frame();
    Mouse(SDL_MOUSEMOTION, 560, 410);
    EXPECT_EQ(world->input().GetTouch(0).phase, TouchPhase::Moved);
    // The movement since the last position: 560 - 540 = 20 and 410 - 400 = 10.
    EXPECT_EQ(world->input().GetTouch(0).deltaPosition, (Vec2{20, 10}));
    Mouse(SDL_MOUSEBUTTONUP, 560, 410);
    EXPECT_EQ(world->input().GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(counter->ups, 1);
    // (560, 410) is still within the button, so a small slide between press and release does not
    // lose the click.
    EXPECT_EQ(counter->clicks, 1);
    Frame();
    Mouse(SDL_MOUSEMOTION, 600, 600);  // no button held: not a touch
    EXPECT_EQ(world->input().TouchCount(), 0);

    // The order is part of what is tested: the touch comes before what it does to elements, and
    // the pointer up before the click.
    EXPECT_EQ(ScriptLines(), (std::vector<std::string>{"0 touch began 540 400", "0 pointer down PlayButton",
                                                       "1 touch moved 560 410", "1 touch ended 560 410",
                                                       "1 pointer up PlayButton", "1 click PlayButton"}));
}

TEST_F(FeederTest, ReleaseAwayFromTheButtonReleasesItWithoutAClick) {
    Mouse(SDL_MOUSEBUTTONDOWN, 540, 400);
    Mouse(SDL_MOUSEMOTION, 100, 1500);
    Mouse(SDL_MOUSEBUTTONUP, 100, 1500);
    EXPECT_EQ(counter->downs, 1);
    // The release goes to the element that took the press, not to whatever lies under the pointer
    // now. Without it the button would stay pressed for good.
    EXPECT_EQ(counter->ups, 1);
    EXPECT_EQ(counter->clicks, 0);
}

TEST_F(FeederTest, AnElementWithoutAButtonHearsPressesButIsNeverClicked) {
    Mouse(SDL_MOUSEBUTTONDOWN, 900, 200);
    Mouse(SDL_MOUSEBUTTONUP, 900, 200);
    EXPECT_EQ(padCounter->downs, 1);
    EXPECT_EQ(padCounter->ups, 1);
    EXPECT_EQ(counter->downs, 0);
    EXPECT_EQ(ScriptLines(), (std::vector<std::string>{"0 touch began 900 200", "0 pointer down DropPad",
                                                       "0 touch ended 900 200", "0 pointer up DropPad"}));
}

TEST_F(FeederTest, OnlyTheLeftButtonAndNeverAFingersMouseCopy) {
    // SDL can report a finger a second time as a mouse. Taking the copy would make two touches of
    // one finger.
    Mouse(SDL_MOUSEBUTTONDOWN, 540, 400, SDL_TOUCH_MOUSEID);
    Mouse(SDL_MOUSEBUTTONDOWN, 540, 400, 0, SDL_BUTTON_RIGHT);
    EXPECT_EQ(world->input().TouchCount(), 0);
    EXPECT_EQ(counter->downs, 0);
}

TEST_F(FeederTest, FingersAreTouchesOfTheirOwn) {
    Finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f);
    Finger(SDL_FINGERDOWN, 78, 0.25f, 0.75f);
    ASSERT_EQ(world->input().TouchCount(), 2);
    EXPECT_EQ(world->input().GetTouch(0).id, 0);
    // Ids are given out from the lowest free one, not taken from SDL: fingers 77 and 78 become 0
    // and 1.
    EXPECT_EQ(world->input().GetTouch(1).id, 1);
    EXPECT_EQ(world->input().GetTouch(1).position, (Vec2{270, 1440}));
    Frame();
    Finger(SDL_FINGERUP, 77, 0.5f, 0.5f);
    // The ended touch stays in the list until the frame is over; its id is free from then on.
    Frame();
    // The first finger's id is free again; the mouse takes it.
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
    ASSERT_EQ(world->input().TouchCount(), 2);
    // The place in the list is not the id. Finger 78 came first and now stands at index 0 with id
    // 1; the mouse follows at index 1 with id 0.
    EXPECT_EQ(world->input().GetTouch(1).id, 0);
    Finger(SDL_FINGERUP, 78, 0.25f, 0.75f);
    EXPECT_EQ(world->input().GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(FeederTest, AFingerPressesButtonsToo) {
    // (540, 400) on the canvas, in the 0..1 window fractions fingers report.
    Finger(SDL_FINGERDOWN, 5, 0.5f, 400.0f / 1920);
    // 400 / 1920 of the height maps back to y = 400, the button's centre.
    Finger(SDL_FINGERUP, 5, 0.5f, 400.0f / 1920);
    EXPECT_EQ(counter->clicks, 1);
}

TEST_F(FeederTest, LosingFocusLetsGoOfEverything) {
    Key(SDLK_LEFT, SDL_SCANCODE_LEFT, true);
    Key(SDLK_SPACE, SDL_SCANCODE_SPACE, true);
    Mouse(SDL_MOUSEBUTTONDOWN, 540, 400);
    // The frame puts the presses under number 0 and the releases under 1 in the recording.
    Frame();
    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(focusLosses, 1);
    EXPECT_FALSE(world->input().KeyHeld(Key::Left));
    EXPECT_FALSE(world->input().KeyHeld(Key::Space));
    // Cancelled rather than ended, so that losing the window is not taken for letting go on the
    // button: it gets its pointer up, but no click.
    EXPECT_EQ(world->input().GetTouch(0).phase, TouchPhase::Cancelled);
    EXPECT_EQ(counter->ups, 1);
    // The mouse button comes up later, in another window: nothing more happens.
    Mouse(SDL_MOUSEBUTTONUP, 540, 400);
    // The press was given up with the focus, so a late release has nothing to end and must not
    // send a second pointer up.
    EXPECT_EQ(counter->ups, 1);
    EXPECT_EQ(counter->clicks, 0);

    const std::vector<std::string> lines = ScriptLines();
    // Held keys are released in the order of the engine's keys, not in the order they were
    // pressed, so the recording comes out the same each time. The loss itself is written after the
    // releases.
    EXPECT_EQ(lines, (std::vector<std::string>{"0 key Left down", "0 key Space down", "0 touch began 540 400",
                                               "0 pointer down PlayButton", "1 key Space up", "1 key Left up",
                                               "1 touch cancelled 540 400", "1 pointer up PlayButton", "1 focus lost"}))
        << "Space comes before Left among the keys";
}

TEST_F(FeederTest, PadsFeedPadKeys) {
    Pad(SDL_CONTROLLERBUTTONDOWN, 3, SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(world->input().ButtonPressed("Rotate"));
    // -30000 of 32768 is a lean of about -0.92, well past the half way at which the stick presses
    // a key.
    Pad(SDL_CONTROLLERAXISMOTION, 3, SDL_CONTROLLER_AXIS_LEFTX, -30000);
    EXPECT_TRUE(world->input().KeyHeld(Key::PadLeft));
    Pad(SDL_CONTROLLERAXISMOTION, 3, SDL_CONTROLLER_AXIS_RIGHTX, 30000);
    EXPECT_FALSE(world->input().KeyHeld(Key::PadRight)) << "only the left stick steers";
    SDL_Event gone{};
    // No button up or centred stick is sent before this. The removal itself has to release both
    // the leaning stick's key and the A button, or they would stay held with no pad left to let go
    // of them.
    gone.type = SDL_CONTROLLERDEVICEREMOVED;
    gone.cdevice.which = 3;
    feeder->Feed(gone);
    EXPECT_FALSE(world->input().KeyHeld(Key::PadLeft));
    EXPECT_FALSE(world->input().KeyHeld(Key::PadA));
}

TEST_F(FeederTest, WindowEventsAskForAPictureOrAnEnd) {
    Window(SDL_WINDOWEVENT_EXPOSED);
    Window(SDL_WINDOWEVENT_SIZE_CHANGED);
    // One repaint for the uncovered window and one for the new size. Neither is a wish to quit.
    EXPECT_EQ(repaints, 2);
    EXPECT_FALSE(feeder->QuitRequested());
    Window(SDL_WINDOWEVENT_CLOSE);
    // Closing the window raises a flag for the caller to read; the feeder ends nothing itself.
    EXPECT_TRUE(feeder->QuitRequested());
}

}  // namespace
#endif
