#include "app/FrameStep.h"

#include <SDL.h>

#include "app/RecordedNetwork.h"
#include "engine/core/World.h"
#include "game/GameHooks.h"
#include "platform/common/AdOverlay.h"
#include "platform/common/DrawList.h"
#include "platform/common/InputRecorder.h"
#include "platform/sdl/DesktopWindow.h"
#include "platform/sdl/Painter.h"

namespace app {
namespace {

sdl::EventFeeder::Hooks WindowHooks(eng::World& world, sdl::DesktopWindow& window, bool& mustPaint) {
    sdl::EventFeeder::Hooks hooks;
    hooks.mouseToCanvas = sdl::DesktopWindow::MouseToCanvas;
    hooks.fingerToCanvas = sdl::DesktopWindow::FingerToCanvas;
    hooks.toggleFullscreen = [&window, &mustPaint] {
        window.ToggleFullscreen();
        mustPaint = true;
    };
    hooks.repaint = [&mustPaint] { mustPaint = true; };
    hooks.focusLost = [&world] { game::OnFocusLost(world); };
    return hooks;
}

}  // namespace

double Now() {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

FrameStep::FrameStep(eng::World& world, const headless::Options& options, sdl::DesktopWindow& window,
                     sdl::Painter& painter, const eng::SpriteAsset& adPicture, common::InputRecorder* recorder)
    : world_(world),
      painter_(painter),
      adPicture_(adPicture),
      particle_(world.assets().Sprite("sprites/particle", world.log())),
      recorder_(recorder),
      holdNetwork_(!options.offline),
      lastFrame_(options.frames),
      clock_(1.0 / options.fps),
      feeder_(world, WindowHooks(world, window, mustPaint_), recorder) {}

bool FrameStep::Over() const {
    return feeder_.QuitRequested() || world_.QuitRequested() || (lastFrame_ && world_.FramesRun() >= *lastFrame_);
}

double FrameStep::WaitTime() const { return clock_.WaitTime(Now()); }

bool FrameStep::Step() {
    if (Over()) return false;
    world_.input().BeginFrame();
    SDL_Event event;
    while (SDL_PollEvent(&event)) feeder_.Feed(event);
    if (feeder_.QuitRequested()) return false;
    const double seconds = clock_.Tick(Now());
    if (recorder_) {
        if (holdNetwork_) HoldLiveNetwork(world_.device());
        recorder_->Network(world_.FramesRun(), world_.device().Network() != eng::Reachability::NotReachable);
        recorder_->FrameTime(world_.FramesRun(), seconds);
    }
    world_.RunFrame(seconds, [this] { Draw(); });
    // The first frame loads every picture: a slow start is not the machine falling behind.
    if (world_.FramesRun() == 1) clock_.Restart(Now());
    return !Over();
}

// Drawn only when the picture differs from the one on screen: an idle menu costs a hash.
// The ads go on top of everything the scene shows, as a phone's ad views sit over the app.
void FrameStep::Draw() {
    // While the game clock stands still (paused) only input, a redraw request or the ads can
    // change the picture: without them not even the draw list is built.
    const bool asked = world_.TakeRedraw();
    common::DrawList ads;
    common::AddAds(world_, &adPicture_, ads);
    const std::uint64_t adsHash = common::HashDrawList(ads);
    const bool still = world_.TimeScale() == 0 && !world_.input().AnyActivity() && !asked && !mustPaint_ &&
                       shownAds_ == adsHash;
    shownAds_ = adsHash;
    if (still) return;
    common::DrawList list = common::BuildDrawList(world_, particle_);
    common::AddAds(world_, &adPicture_, list);
    const std::uint64_t hash = common::HashDrawList(list);
    if (mustPaint_ || shown_ != hash) {
        painter_.Paint(list);
        shown_ = hash;
        mustPaint_ = false;
        ++painted_;
    }
}

}  // namespace app
