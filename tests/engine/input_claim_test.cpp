// Keys claimed by an on-screen menu feed no named button, and a key still held when the last
// claim ends stays out of the buttons until it is let go.
#include <gtest/gtest.h>

#include "engine/input/Input.h"

namespace {

eng::Input WithMap() {
    eng::Input in;
    in.SetMap(eng::InputMap::Parse(R"({"buttons": {"Pause": ["Escape", "P"], "Move": ["Left"]}})", "test.json"));
    return in;
}

TEST(InputClaims, AClaimedKeyFeedsNoButtonButIsStillSeenAsAKey) {
    eng::Input in = WithMap();
    in.Claim(eng::Key::Escape);
    in.BeginFrame();
    in.SetKey(eng::Key::Escape, true);
    EXPECT_TRUE(in.KeyPressed(eng::Key::Escape));
    EXPECT_FALSE(in.ButtonPressed("Pause"));
    EXPECT_FALSE(in.ButtonHeld("Pause"));
    // Another key of the same button is not claimed.
    in.SetKey(eng::Key::P, true);
    EXPECT_TRUE(in.ButtonPressed("Pause"));
    // A button held straight (touch, scripts) is never claimed.
    in.Claim(eng::Key::Left);
    in.SetButton("Move", true);
    EXPECT_TRUE(in.ButtonHeld("Move"));
}

TEST(InputClaims, AKeyHeldWhenTheClaimEndsWaitsForItsRelease) {
    eng::Input in = WithMap();
    in.Claim(eng::Key::Escape);
    in.Claim(eng::Key::Escape);  // two menus up
    in.BeginFrame();
    in.SetKey(eng::Key::Escape, true);
    in.Unclaim(eng::Key::Escape);
    EXPECT_TRUE(in.Claimed(eng::Key::Escape));
    in.Unclaim(eng::Key::Escape);
    in.BeginFrame();
    EXPECT_FALSE(in.ButtonHeld("Pause"));  // the press that closed the menu stays the menu's
    in.SetKey(eng::Key::Escape, false);
    EXPECT_FALSE(in.ButtonReleased("Pause"));
    EXPECT_FALSE(in.Claimed(eng::Key::Escape));
    in.BeginFrame();
    in.SetKey(eng::Key::Escape, true);
    EXPECT_TRUE(in.ButtonPressed("Pause"));
    // More releases than claims change nothing.
    in.Unclaim(eng::Key::P);
    EXPECT_FALSE(in.Claimed(eng::Key::P));
}

}  // namespace
