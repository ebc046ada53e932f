// The window loop's frame step and its wait between frames, on SDL's dummy video device: presses
// reach the frame they should, and a press runs the next frame at once, but never more than one
// frame ahead of the clock.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>

#include "app/FrameStep.h"
#include "app/FrameWait.h"
#include "app/GameHost.h"
#include "platform/sdl/DesktopWindow.h"
#include "platform/sdl/FontFinder.h"
#include "platform/sdl/Painter.h"
#include "support/SkipOrFailInCi.h"

namespace {

void PushPress(SDL_Keycode key, SDL_Scancode code) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = code;
    SDL_PushEvent(&e);
}

struct FrameWaitTest : ::testing::Test {
    headless::Options options;
    std::unique_ptr<app::Host> host;
    std::unique_ptr<sdl::DesktopWindow> window;
    std::unique_ptr<sdl::Painter> painter;
    eng::SpriteAsset adPicture;
    std::unique_ptr<app::FrameStep> step;

    void SetUp() override {
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) SKIP_OR_FAIL_IN_CI("no dummy video: " << SDL_GetError());
        options.scene = "Game";
        options.assetsDir = CELLFALL_ASSETS;
        options.fps = 10;  // frames a tenth of a second apart: "early" stays early on a busy machine
        host = app::MakeHost(options, "frame_wait_test", {});
        app::LoadFirstScene(*host, options);
        window = std::make_unique<sdl::DesktopWindow>("", false);
        painter = std::make_unique<sdl::Painter>(window->renderer(), host->world->log(), sdl::FindFonts());
        adPicture = app::AdPicture(host->assets);
        step = std::make_unique<app::FrameStep>(*host->world, options, *window, *painter, adPicture, nullptr);
        ASSERT_TRUE(step->Step());
    }
    void TearDown() override {
        step.reset();
        painter.reset();
        window.reset();
        host.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
};

TEST_F(FrameWaitTest, APressQueuedWhileTheLoopWaitedOnTheQueueIsReadByTheNextFrame) {
    // A wait on the queue leaves SDL's marker in it; a press queued behind that marker was left
    // for the frame after.
    SDL_WaitEventTimeout(nullptr, 1);
    PushPress(SDLK_LEFT, SDL_SCANCODE_LEFT);
    ASSERT_TRUE(step->Step());
    EXPECT_EQ(step->pressesRead(), 1);
    ASSERT_TRUE(step->Step());
    EXPECT_EQ(step->pressesRead(), 0);
}

TEST_F(FrameWaitTest, WithNothingWaitingTheNextFrameStartsAtItsDueTime) {
    const app::FrameWake w = app::WaitForNextFrame(*step);
    EXPECT_FALSE(w.input);
    EXPECT_GE(w.woke, w.due);
}

// A falling piece leaves the world idle between its steps; a wait that sleeps through such a
// time runs the skipped frames and starts the due one from the queue, never more than the
// queue's two milliseconds early.
TEST_F(FrameWaitTest, AfterAnIdleTimeTheDueFrameStartsAtMostTwoMillisecondsEarly) {
    for (int i = 0; i < 40; ++i) {
        const app::FrameWake w = app::WaitForNextFrame(*step);
        if (w.idle && !w.event && w.caughtUp > 0) {
            EXPECT_GE(w.woke, w.due - 0.002 - 1e-6);
            // The queue looked at the window system as the wait ran out; the frame that does
            // not look again still takes everything queued.
            EXPECT_TRUE(w.looked);
            PushPress(SDLK_LEFT, SDL_SCANCODE_LEFT);
            ASSERT_TRUE(step->Step(false));
            EXPECT_EQ(step->pressesRead(), 1);
            return;
        }
        ASSERT_TRUE(step->Step());
    }
    FAIL() << "no idle time ran out in 40 frames";
}

TEST_F(FrameWaitTest, APressRunsTheNextFrameAtOnceButNotASecondOneAheadOfTheClock) {
    PushPress(SDLK_LEFT, SDL_SCANCODE_LEFT);
    const app::FrameWake first = app::WaitForNextFrame(*step);
    ASSERT_TRUE(first.input);
    EXPECT_FALSE(first.looked);
    EXPECT_LT(first.woke, first.due);
    ASSERT_TRUE(step->Step());
    EXPECT_EQ(step->pressesRead(), 1);

    PushPress(SDLK_RIGHT, SDL_SCANCODE_RIGHT);
    const app::FrameWake second = app::WaitForNextFrame(*step);
    ASSERT_TRUE(second.input);
    EXPECT_GE(second.woke, second.due);  // the game was a frame ahead already: it waits
    ASSERT_TRUE(step->Step());
    EXPECT_EQ(step->pressesRead(), 1);
}

// The sound device's chores come between frames; waking for one between two due times would
// leave the frame due just before it to start late. It is met at the frame due after it instead.
TEST_F(FrameWaitTest, AnotherChoreOfAnIdleLoopIsMetAtTheFrameDueAfterIt) {
    for (int i = 0; i < 40; ++i) {
        const std::optional<double> wake = step->WakeTime();
        const double due = step->NextDue(), period = step->Period();
        if (!wake || *wake > due + 2 * period) {
            const double also = due + 0.4 * period;
            const app::FrameWake w = app::WaitForNextFrame(*step, also);
            if (w.event) {  // the window's own event ended the wait first: try the next idle time
                ASSERT_TRUE(step->Step());
                continue;
            }
            EXPECT_TRUE(w.idle);
            EXPECT_NEAR(w.due, due + period, 1e-9) << "the frame that follows is the first due after the chore";
            EXPECT_EQ(w.caughtUp, 1);
            EXPECT_GE(w.woke, w.due - 0.002 - 1e-6);
            return;
        }
        ASSERT_TRUE(step->Step());
    }
    FAIL() << "the loop was never idle in 40 frames";
}

// A due time far ahead (a frame a hundred seconds long stands for a clock that stopped) must not
// make the window deaf: the close button, SIGTERM and SIGINT (a quit event, as SDL sends them) end
// the wait at once.
TEST_F(FrameWaitTest, AQuitEndsAWaitForAFarDueTime) {
    headless::Options slow = options;
    slow.fps = 0.01;
    app::FrameStep far(*host->world, slow, *window, *painter, adPicture, nullptr);
    ASSERT_TRUE(far.Step());
    ASSERT_GT(far.NextDue() - app::Now(), 50.0);
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    for (const SDL_Event& quit : {SDL_Event{SDL_QUIT}, close}) {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_Event e = quit;
        SDL_PushEvent(&e);
        const double start = app::Now();
        const app::FrameWake w = app::WaitForNextFrame(far);
        EXPECT_TRUE(w.quit);
        EXPECT_LT(w.woke - start, 1.0);
    }
}

}  // namespace
