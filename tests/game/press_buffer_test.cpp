// The press buffer keeps a press its frame could not serve for a few frames, sees every new press
// even after frames without any, and notes the held repeating buttons.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "game/core/PressBuffer.h"

namespace {

struct PressBufferTest : ::testing::Test {
    eng::Input in;
    game::PressBuffer presses;
    long frame = 0;

    void SetUp() override {
        in.SetMap(eng::InputMap::Parse(R"({"buttons": {"Pause": ["P"], "Hold": ["C"], "MoveDown": ["Down"]}})", "test.json"));
    }
    // A frame's start, its input, then the buffer's look at it.
    void Frame(void (*feed)(eng::Input&) = nullptr) {
        in.BeginFrame();
        if (feed) feed(in);
        presses.Frame(in, ++frame);
    }
};

TEST_F(PressBufferTest, APressAfterQuietFramesIsSeenAndAnUnservedOneExpires) {
    for (int i = 0; i < 10; ++i) Frame();  // nothing pressed for a while
    EXPECT_FALSE(presses.Pending("Pause"));
    Frame([](eng::Input& i) { i.SetKey(eng::Key::P, true); });
    EXPECT_TRUE(presses.Pending("Pause"));
    EXPECT_FALSE(presses.Pending("Hold"));
    // Kept while unserved, for kMaxFramesLate frames after its own, though nothing new comes.
    for (long i = 0; i < game::PressBuffer::kMaxFramesLate; ++i) {
        Frame();
        EXPECT_TRUE(presses.Pending("Pause")) << "frame " << i + 1 << " after the press";
    }
    Frame();
    EXPECT_FALSE(presses.Pending("Pause"));
    EXPECT_FALSE(presses.AnyPending());
    // Let go and pressed again after more quiet frames: a new press, served once.
    Frame([](eng::Input& i) { i.SetKey(eng::Key::P, false); });
    Frame();
    Frame([](eng::Input& i) { i.SetButton("Pause", true); });
    EXPECT_TRUE(presses.Pending("Pause"));
    presses.Served("Pause");
    EXPECT_FALSE(presses.Pending("Pause"));
    Frame();
    EXPECT_FALSE(presses.Pending("Pause"));
}

TEST_F(PressBufferTest, HeldRepeatingButtonsCountAsUpAfterAForgetUntilLetGo) {
    Frame([](eng::Input& i) { i.SetKey(eng::Key::Down, true); });
    EXPECT_TRUE(presses.Held("MoveDown"));
    EXPECT_FALSE(presses.Held("MoveLeft"));
    presses.ForgetAll(in);
    Frame();
    EXPECT_FALSE(presses.Held("MoveDown"));  // still down since before the forget
    Frame([](eng::Input& i) { i.SetKey(eng::Key::Down, false); });
    EXPECT_FALSE(presses.Held("MoveDown"));
    Frame([](eng::Input& i) { i.SetKey(eng::Key::Down, true); });
    EXPECT_TRUE(presses.Held("MoveDown"));
}

}  // namespace
