// The press count moves with every press, by key or by a named button, and with nothing else:
// a count that stays the same means nothing has started answering "pressed".
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "engine/input/Input.h"

namespace {

TEST(InputPressCount, MovesWithPressesOnly) {
    eng::Input in;
    in.SetMap(eng::InputMap::Parse(R"({"buttons": {"Turn": ["Up"]}})", "test.json"));
    std::uint64_t last = in.PressCount();
    const auto moved = [&] {
        const std::uint64_t now = in.PressCount();
        return std::exchange(last, now) != now;
    };
    in.BeginFrame();
    in.SetKey(eng::Key::Up, true);  // the key and the button it feeds go down
    EXPECT_TRUE(moved());
    EXPECT_TRUE(in.ButtonPressed("Turn"));
    in.SetKey(eng::Key::Up, true);  // held on: no new press
    in.BeginFrame();
    in.EndFixedStep();
    EXPECT_FALSE(moved());
    EXPECT_FALSE(in.ButtonPressed("Turn"));
    in.SetKey(eng::Key::Up, false);
    EXPECT_FALSE(moved());
    in.SetButton("Turn", true);
    EXPECT_TRUE(moved());
    in.SetButton("Turn", false);
    in.Claim(eng::Key::Up);
    in.Unclaim(eng::Key::Up);
    EXPECT_FALSE(moved());
}

}  // namespace
