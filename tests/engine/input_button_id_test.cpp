// A button resolved once answers every query as its name does, through presses, frames, fixed
// steps, claims and a new map; and a frame's edges and the fixed-step latches clear as before.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/input/CachedButton.h"
#include "engine/input/Input.h"

namespace {

using eng::Input;
using eng::Key;

eng::InputMap Map(const std::string& text) { return eng::InputMap::Parse(text, "test.json"); }

// One Input goes through a script of key, frame, claim and map changes. After each step Turn's id
// is held to the written answers, and then all four ids are held to what the same question by name
// gives. State carries over between the steps, so their order matters.
TEST(InputButtonId, AnswersAsTheNameDoesThroughEveryChange) {
    Input in;
    in.SetMap(Map(R"({"buttons": {"Turn": ["Up"], "Drop": ["Down", "Space"]}})"));
    // "Later" is resolved before any map names it; "Never" is in no map.
    const std::vector<std::string> names = {"Turn", "Drop", "Later", "Never"};
    std::vector<Input::ButtonId> ids;
    // The ids are taken once and kept through the later SetMap, which moves Turn to Left and gives
    // Later its first key.
    for (const auto& n : names) ids.push_back(in.Button(n));
    struct Step {
        std::string what;
        std::function<void()> act;
        bool turnHeld, turnPressed, turnReleased;
    };
    // A press ends twice here: BeginFrame ends it for the frame and EndFixedStep for fixed steps.
    // So after Up goes down and a new frame begins, pressed is false, turns true inside the fixed
    // phase, and is false again after EndFixedStep. A direct hold and release without a frame
    // between them leave pressed and released both true.
    const std::vector<Step> steps = {
        {"frame", [&] { in.BeginFrame(); }, false, false, false},
        {"Up down", [&] { in.SetKey(Key::Up, true); }, true, true, false},
        {"next frame", [&] { in.BeginFrame(); }, true, false, false},
        {"in a fixed step the press is still latched", [&] { in.SetFixedPhase(true); }, true, true, false},
        {"after the fixed step", [&] { in.EndFixedStep(); }, true, false, false},
        {"out of the fixed step", [&] { in.SetFixedPhase(false); }, true, false, false},
        {"Up up", [&] { in.SetKey(Key::Up, false); }, false, false, true},
        {"frame after the release", [&] { in.BeginFrame(); }, false, false, false},
        {"held directly", [&] { in.SetButton("Turn", true); }, true, true, false},
        {"let go directly", [&] { in.SetButton("Turn", false); }, false, true, true},
        {"frame", [&] { in.BeginFrame(); }, false, false, false},
        {"Up claimed and down", [&] { in.Claim(Key::Up), in.SetKey(Key::Up, true); }, false, false, false},
        {"claim ends, Up still down", [&] { in.Unclaim(Key::Up); }, false, false, false},
        {"Up up", [&] { in.SetKey(Key::Up, false); }, false, false, false},
        {"a new map: Turn on Left, Later on Up",
         [&] { in.SetMap(Map(R"({"buttons": {"Turn": ["Left"], "Later": ["Up"]}})")); }, false, false, false},
        {"Up down again", [&] { in.BeginFrame(), in.SetKey(Key::Up, true); }, false, false, false},
        {"Left down", [&] { in.SetKey(Key::Left, true); }, true, true, false},
        {"all let go", [&] { in.ReleaseAll(); }, false, true, true},
    };
    for (const Step& s : steps) {
        s.act();
        SCOPED_TRACE(s.what);
        EXPECT_EQ(in.ButtonHeld(ids[0]), s.turnHeld);
        EXPECT_EQ(in.ButtonPressed(ids[0]), s.turnPressed);
        EXPECT_EQ(in.ButtonReleased(ids[0]), s.turnReleased);
        for (std::size_t i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(names[i]);
            EXPECT_EQ(in.ButtonHeld(ids[i]), in.ButtonHeld(names[i]));
            EXPECT_EQ(in.ButtonPressed(ids[i]), in.ButtonPressed(names[i]));
            EXPECT_EQ(in.ButtonReleased(ids[i]), in.ButtonReleased(names[i]));
        }
    }
    // An id that was never resolved must match no button. The last step left Turn pressed, so the
    // second check would fail if a default id stood for Turn.
    EXPECT_FALSE(in.ButtonHeld(Input::ButtonId{}));
    EXPECT_FALSE(in.ButtonPressed(Input::ButtonId{}));
}

TEST(InputButtonId, ACachedButtonResolvesAgainForAnotherInput) {
    Input a, b;
    a.SetMap(Map(R"({"buttons": {"Turn": ["Up"]}})"));
    b.SetMap(Map(R"({"buttons": {"Turn": ["Down"]}})"));
    eng::CachedButton turn("Turn");
    a.SetKey(Key::Up, true);
    // Up feeds Turn only in a's map, so the same CachedButton must say yes for a and no for b, one
    // right after the other.
    EXPECT_TRUE(turn.Held(a));
    EXPECT_FALSE(turn.Held(b));
    b.SetKey(Key::Down, true);
    EXPECT_TRUE(turn.Pressed(b));
    EXPECT_TRUE(turn.Held(a));
}

}  // namespace
