#pragma once
// One frame of a window run: the window's events, the world's frame and its picture. Every main
// loop calls the same step: the native loop in a `while`, sleeping until the next frame is due
// between calls; a browser's main loop once per animation frame. The step never waits itself.
#include <cstdint>
#include <optional>

#include "engine/core/Assets.h"
#include "platform/common/FrameClock.h"
#include "platform/headless/CommandLine.h"
#include "platform/sdl/EventFeeder.h"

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

class FrameStep {
public:
    // `adPicture` is the full-screen ad's picture; `recorder` may be null. Everything named must
    // outlive the step.
    FrameStep(eng::World& world, const headless::Options& options, sdl::DesktopWindow& window, sdl::Painter& painter,
              const eng::SpriteAsset& adPicture, common::InputRecorder* recorder);

    // Runs one frame, unless the run is already over. False once it is: the player closed the
    // window, the game quit, or the frames asked for (--frames) have run.
    bool Step();
    // Seconds until the next frame is due by the frame clock; 0 when it is due now.
    double WaitTime() const;

    // Frames whose picture was painted, of those run: an idle screen paints none.
    long painted() const { return painted_; }

private:
    bool Over() const;
    void Draw();

    eng::World& world_;
    sdl::Painter& painter_;
    const eng::SpriteAsset& adPicture_;
    const eng::SpriteAsset* particle_;
    common::InputRecorder* recorder_;
    bool holdNetwork_;  // the live network, held per frame while recording (not with --offline)
    std::optional<long> lastFrame_;
    common::FrameClock clock_;
    sdl::EventFeeder feeder_;

    bool mustPaint_ = true;
    long painted_ = 0;
    std::optional<std::uint64_t> shown_, shownAds_;
};

// Seconds on a steady clock, as the frame clock counts them.
double Now();

}  // namespace app
