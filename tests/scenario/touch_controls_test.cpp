// The on-screen game controls under a finger: they act as it goes down, the arrows repeat while it
// stays, at the player's key-repeat timing, and the menu and panel buttons still wait for the
// finger to lift.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Scenario.h"
#include "game/core/Holder.h"
#include "platform/common/PointerRouter.h"

namespace {

constexpr double kFrame = 1.0 / 60;

struct Play : scenario::Game {
    explicit Play(const std::string& script, headless::Options o = scenario::WithEffects()) : Game(script, std::move(o)) {
        gc->dropInterval = 1e6f;  // no gravity: only the moves the test makes
    }
    std::vector<long> FramesOf(const std::string& clip) {
        std::vector<long> out;
        for (const auto& s : world().Sounds())
            if (s.clip == clip) out.push_back(s.frame);
        return out;
    }
    eng::Vec2 CentreOf(const char* element) { return world().FindByName(element)->Position().xy(); }
};

// A full-size piece at the left wall, high on the field, with room to walk right.
const std::string kAtTheWall = "0 spawn ShapeO\n0 move -4 -14\n";

TEST(TouchControls, AHeldArrowMovesAtOnceThenRepeatsAtThePlayersKeyRepeatTiming) {
    struct Repeat {
        std::vector<std::pair<std::string, int>> store;
        double delay, interval;
    };
    for (const Repeat& r : {Repeat{{}, 0.17, 0.1}, Repeat{{{"set_repeat_delay_ms", 300}, {"set_repeat_interval_ms", 50}}, 0.3, 0.05}}) {
        SCOPED_TRACE(r.delay);
        auto o = scenario::WithEffects();
        for (const auto& kv : r.store) o.setStore.push_back(kv);
        Play p(kAtTheWall + "10 pointer down RightButton\n45 pointer up RightButton\n", o);
        p.To(80);
        const auto moves = p.FramesOf("moveSound");
        ASSERT_GE(moves.size(), 3u);
        EXPECT_EQ(moves.front(), 10) << "the finger's own frame";
        for (std::size_t i = 1; i < moves.size(); ++i) {
            const double want = i == 1 ? r.delay : r.interval, gap = static_cast<double>(moves[i] - moves[i - 1]) * kFrame;
            EXPECT_GT(gap, want - 1e-6);
            EXPECT_LE(gap, want + kFrame + 1e-6);
        }
        EXPECT_LT(moves.back(), 45) << "no repeat once the finger lifted";
        EXPECT_EQ(p.piece().entity().Position().x, static_cast<float>(moves.size()));
    }
}

TEST(TouchControls, ATapMovesOnceAndTheHoldButtonActsOnTheFingerGoingDown) {
    Play p(kAtTheWall + "10 pointer down LeftButton\n11 pointer up LeftButton\n"  // against the wall: refused once
                        "20 pointer down RightButton\n25 pointer up RightButton\n"
                        "40 pointer down HoldButton\n");
    p.To(41);
    EXPECT_EQ(p.FramesOf("errorSound"), std::vector<long>{10});
    EXPECT_EQ(p.FramesOf("moveSound"), std::vector<long>{20});
    EXPECT_EQ(p.FramesOf("holdSound"), std::vector<long>{40}) << "held before the finger lifted";
}

// Through the pointer router, as the window and the page deliver fingers: Right moves the piece
// while the finger is still down; the pause button pauses only when the finger lifts over it, and
// a finger slid off it before lifting pauses nothing.
TEST(TouchControls, GameControlsActOnPressAndPanelButtonsOnRelease) {
    Play p(kAtTheWall);
    p.To(30);
    common::PointerRouter router(p.world());
    const float x = p.piece().entity().Position().x;
    router.Down(1, p.CentreOf("RightButton"));
    EXPECT_EQ(p.piece().entity().Position().x, x + 1);
    router.Up(1, p.CentreOf("RightButton"));
    EXPECT_EQ(p.piece().entity().Position().x, x + 1) << "the release moves nothing more";

    router.Down(2, p.CentreOf("PauseButton"));
    EXPECT_FALSE(p.gc->isPaused);
    router.Up(2, p.CentreOf("RightButton"));
    EXPECT_FALSE(p.gc->isPaused) << "slid off before lifting";
    router.Down(3, p.CentreOf("PauseButton"));
    router.Up(3, p.CentreOf("PauseButton"));
    EXPECT_TRUE(p.gc->isPaused);

    // Paused, an arrow's press moves nothing and its hold repeats nothing.
    router.Down(4, p.CentreOf("RightButton"));
    p.To(90);
    EXPECT_EQ(p.piece().entity().Position().x, x + 1);
}

}  // namespace
