#pragma once
// One frame of a window run: the window's events, the world's frame and its picture. Every main
// loop calls the same step: the native loop in a `while`, sleeping until the next frame is due
// between calls; a browser's main loop once per animation frame. The step never waits itself.
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "engine/core/Assets.h"
#include "platform/common/DrawList.h"
#include "platform/common/FrameClock.h"
#include "platform/sdl/EventFeeder.h"
#include "platform/sdl/LayoutFollower.h"

namespace common {
class InputRecorder;
}
namespace eng {
class World;
}
namespace sdl {
class DesktopWindow;
class Painter;
}  // namespace sdl

namespace app {

class BestGameWatch;
class GameInProgress;

class FrameStep {
public:
    // `adPicture` is the full-screen ad's picture; `recorder` (a --record file), `game` (the
    // record of the game in play) and `watch` (the best game's) may be null. Everything named
    // must outlive the step.
    FrameStep(eng::World& world, const headless::Options& options, sdl::DesktopWindow& window, sdl::Painter& painter,
              const eng::SpriteAsset& adPicture, common::InputRecorder* recorder, GameInProgress* game = nullptr,
              BestGameWatch* watch = nullptr);

    // Runs one frame, unless the run is already over. False once it is: the player closed the
    // window, the game quit, or the frames asked for (--frames) have run.
    // `look`: false when the wait before it has just read the window system's events into the
    // queue (FrameWake::looked); the frame then only takes what is queued.
    bool Step(bool look = true);
    // Seconds until the next frame is due by the frame clock; 0 when it is due now.
    double WaitTime() const;
    // When the next frame is due, on the clock of Now() (meaningless before the first Step).
    double NextDue() const { return clock_.nextDue(); }
    // Frames are due one period apart; a frame run early (input came) may run at most one period
    // ahead of its due time, so game time never runs more than a frame ahead of the real one.
    double Period() const { return clock_.period(); }

    // When the next frame must run if no input comes, on the clock of Now(): the next frame's
    // due time while anything moves, later while the world is idle, nullopt while it waits for
    // input alone (a paused game). A loop that can block may sleep until then, or until input
    // arrives, and call CatchUp before the next Step.
    std::optional<double> WakeTime() const;
    // Runs, back to back and without drawing, the frames that fall due before the last one due
    // by `until` (half a frame either way is taken for rounding), each lasting exactly one frame
    // as if the loop had never slept; that last one is the next Step's, which takes the input and
    // draws. Returns how many frames it ran.
    long CatchUp(double until);

    // Presses (see IsPress) the last Step read from the window, and when the picture it
    // painted was presented (nullopt: it painted none): for a log of input to picture.
    int pressesRead() const { return pressesRead_; }
    std::optional<double> presentedAt() const { return presentedAt_; }

    // Frames whose picture was painted, of those run: an idle screen paints none.
    long painted() const { return painted_; }

    // Paints the last picture once more and writes it to `file` as PNG (--screenshot); false
    // with the reason in `why`. Only a step made with --screenshot keeps its last picture.
    bool SaveLastPicture(const std::filesystem::path& file, std::string& why);

private:
    bool Over() const;
    // Hands every queued event to `take`; false once the window was closed.
    bool ReadEvents(bool look, const std::function<void(const SDL_Event&)>& take);
    // A step while the best game is watched: the window's events go to the watch, not the world.
    bool WatchStep(bool look);
    void WatchEvent(const SDL_Event& event);
    void Draw();
    void RunFrame(bool draw);

    eng::World& world_;
    sdl::DesktopWindow& window_;
    sdl::Painter& painter_;
    const eng::SpriteAsset& adPicture_;
    const eng::SpriteAsset* particle_;
    common::InputRecorder* recorder_;
    GameInProgress* game_;
    BestGameWatch* watch_;
    bool holdNetwork_;  // the live network, held per frame while recording (not with --offline)
    std::optional<long> lastFrame_;
    common::FrameClock clock_;
    sdl::EventFeeder feeder_;
    sdl::LayoutFollower layout_;

    bool mustPaint_ = true;
    bool particlesShown_ = false;
    long painted_ = 0;
    int pressesRead_ = 0;
    std::optional<double> presentedAt_;
    std::optional<std::uint64_t> shown_, shownAds_;
    bool keepPicture_;
    common::DrawList lastPicture_;
};

// Seconds on a steady clock, as the frame clock counts them.
double Now();

// A key, button or finger going down (not the system's key repeat): what a player does to see
// something happen.
bool IsPress(const SDL_Event& event);

// The full-screen ad's picture (no path when the file is missing). Looked up here rather than
// through the world's asset store, whose "not found" line would land in the game's log and set a
// recorded game apart from its replay.
eng::SpriteAsset AdPicture(const std::filesystem::path& assets);

}  // namespace app
