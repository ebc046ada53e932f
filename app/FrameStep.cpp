#include "app/FrameStep.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "app/GameInProgress.h"
#include "app/RecordedNetwork.h"
#include "engine/core/World.h"
#include "game/GameHooks.h"
#include "platform/common/AdOverlay.h"
#include "platform/common/DrawList.h"
#include "platform/common/InputRecorder.h"
#include "platform/common/PortraitFrame.h"
#include "platform/sdl/DesktopWindow.h"
#include "platform/sdl/Painter.h"
#include "platform/sdl/WindowPicture.h"

namespace app {
namespace {

sdl::EventFeeder::Hooks WindowHooks(eng::World& world, sdl::DesktopWindow& window, bool& mustPaint) {
    sdl::EventFeeder::Hooks hooks;
    // The canvas is the layout's, which the window's shape picks.
    hooks.mouseToCanvas = [&world](float x, float y) { return sdl::DesktopWindow::MouseToCanvas(x, y, world.layout().Canvas()); };
    hooks.fingerToCanvas = [&world](float x, float y) { return sdl::DesktopWindow::FingerToCanvas(x, y, world.layout().Canvas()); };
    hooks.canvasToAds = [&world](eng::Vec2 at) { return common::PortraitFrame(world.layout().Canvas()).FromCanvas(at); };
    hooks.toggleFullscreen = [&window, &mustPaint] {
        window.ToggleFullscreen();
        mustPaint = true;
    };
    hooks.repaint = [&mustPaint] { mustPaint = true; };
    hooks.focusLost = [&world] { game::OnFocusLost(world); };
    return hooks;
}

}  // namespace

bool IsPress(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN: return event.key.repeat == 0;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_FINGERDOWN:
        case SDL_CONTROLLERBUTTONDOWN: return true;
        default: return false;
    }
}

double Now() {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

eng::SpriteAsset AdPicture(const std::filesystem::path& assets) {
    eng::SpriteAsset picture{"cellfall", assets / "icons" / "cellfall.png", 0, 0};
    if (!eng::PngSize(picture.path, picture.width, picture.height)) picture.path.clear();
    return picture;
}

FrameStep::FrameStep(eng::World& world, const headless::Options& options, sdl::DesktopWindow& window,
                     sdl::Painter& painter, const eng::SpriteAsset& adPicture, common::InputRecorder* recorder,
                     GameInProgress* game)
    : world_(world),
      window_(window),
      painter_(painter),
      adPicture_(adPicture),
      particle_(world.assets().Sprite("sprites/particle", world.log())),
      recorder_(recorder),
      game_(game),
      holdNetwork_(!options.offline),
      lastFrame_(options.frames),
      clock_(1.0 / options.fps),
      feeder_(world, WindowHooks(world, window, mustPaint_), {recorder, game ? &game->recorder() : nullptr}),
      layout_(window, world),
      keepPicture_(!options.screenshotFile.empty()) {}

bool FrameStep::Over() const {
    return feeder_.QuitRequested() || world_.QuitRequested() || (lastFrame_ && world_.FramesRun() >= *lastFrame_);
}

double FrameStep::WaitTime() const { return clock_.WaitTime(Now()); }

bool FrameStep::Step(bool look) {
    if (Over()) return false;
    if (game_) game_->BeforeInput();
    world_.input().BeginFrame();
    pressesRead_ = 0;
    presentedAt_.reset();
    // Every event queued, also those queued behind the marker SDL_WaitEventTimeout leaves in the
    // queue, where SDL_PollEvent would stop and leave them (a press that woke the wait) a frame.
    if (look) SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        if (IsPress(event)) ++pressesRead_;
        feeder_.Feed(event);
    }
    if (feeder_.QuitRequested()) return false;
    if (layout_.Follow()) mustPaint_ = true;
    RunFrame(true);
    return !Over();
}

void FrameStep::RunFrame(bool draw) {
    const double seconds = draw ? clock_.Tick(Now()) : clock_.Tick(clock_.nextDue());
    if (recorder_) {
        if (holdNetwork_) HoldLiveNetwork(world_.device());
        recorder_->Network(world_.FramesRun(), world_.device().Network() != eng::Reachability::NotReachable);
        recorder_->FrameTime(world_.FramesRun(), seconds);
    }
    if (game_) game_->FrameTime(seconds);
    if (draw) world_.RunFrame(seconds, [this] { Draw(); });
    else world_.RunFrame(seconds);
    if (game_) game_->AfterFrame(Now());
    // The first frame loads every picture: a slow start is not the machine falling behind.
    if (world_.FramesRun() == 1) clock_.Restart(Now());
}

std::optional<double> FrameStep::WakeTime() const {
    if (!clock_.started()) return Now();
    const double next = clock_.nextDue();
    // A picture still owed (the window asked for one, particles to move or clear) needs the next
    // frame; particles stand still while game time does (a paused game), and owe nothing then.
    if (mustPaint_ || (particlesShown_ && world_.TimeScale() > 0)) return next;
    const double period = clock_.period();
    // The last frame asked for (--frames) runs on time, idle or not.
    std::optional<double> last;
    if (lastFrame_) last = next + static_cast<double>(std::max(0L, *lastFrame_ - world_.FramesRun() - 1)) * period;
    const std::optional<double> idle = world_.IdleSeconds();
    if (!idle) return last;
    // The first frame whose game time reaches the end of the idle time.
    const double frames = std::max(1.0, std::ceil(*idle / period));
    const double wake = next + (frames - 1) * period;
    return last ? std::min(*last, wake) : wake;
}

long FrameStep::CatchUp(double until) {
    long ran = 0;
    while (clock_.started() && clock_.nextDue() + clock_.period() / 2 <= until && !Over()) {
        if (game_) game_->BeforeInput();
        world_.input().BeginFrame();
        RunFrame(false);
        ++ran;
    }
    return ran;
}

// Built only when something may have changed the picture, and drawn only when it differs from
// the one on screen. Everything that changes the picture asks the world for a redraw, except
// particles, which move every frame while they play (and once more to vanish); the ads are
// compared by their own small list. The ads go on top of everything the scene shows, as a
// phone's ad views sit over the app.
void FrameStep::Draw() {
    const bool asked = world_.TakeRedraw();
    // On the layout's canvas, as the ads are added to the frame's list below.
    common::DrawList ads;
    ads.canvas = world_.layout().Canvas();
    common::AddAds(world_, &adPicture_, ads);
    const std::uint64_t adsHash = common::HashDrawList(ads);
    const bool particles = common::ParticlesPlaying(world_);
    const bool still = !asked && !mustPaint_ && !particles && !particlesShown_ && shownAds_ == adsHash &&
                       !world_.input().AnyActivity();
    shownAds_ = adsHash;
    particlesShown_ = particles;
    if (still) return;
    common::DrawList list = common::BuildDrawList(world_, particle_);
    list.items.insert(list.items.end(), std::make_move_iterator(ads.items.begin()), std::make_move_iterator(ads.items.end()));
    const std::uint64_t hash = common::HashDrawList(list);
    if (mustPaint_ || shown_ != hash) {
        // Asked for by the window (uncovered, resized, full screen): its picture may be gone.
        if (mustPaint_) painter_.RepaintAll();
        if (keepPicture_) lastPicture_ = list;
        painter_.Paint(std::move(list));
        presentedAt_ = Now();
        shown_ = hash;
        mustPaint_ = false;
        ++painted_;
    }
}

}  // namespace app

namespace app {

bool FrameStep::SaveLastPicture(const std::filesystem::path& file, std::string& why) {
    painter_.Draw(lastPicture_);
    const bool saved = sdl::SaveRendererPicture(window_.renderer(), file, why);
    SDL_RenderPresent(window_.renderer());
    return saved;
}

}  // namespace app
