#include "app/FrameStep.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "app/BestGameWatch.h"
#include "app/GameInProgress.h"
#include "app/RecordedNetwork.h"
#include "engine/core/World.h"
#include "game/GameHooks.h"
#include "platform/common/AdOverlay.h"
#include "platform/common/DrawList.h"
#include "platform/common/InputRecorder.h"
#include "platform/common/PortraitFrame.h"
#include "platform/sdl/DesktopWindow.h"
#include "platform/sdl/KeyMap.h"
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
    hooks.focusLost = [&world] { game::OnWindowFocusLost(world); };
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
                     GameInProgress* game, BestGameWatch* watch)
    : world_(world),
      window_(window),
      painter_(painter),
      adPicture_(adPicture),
      particle_(world.assets().Sprite("sprites/particle", world.log())),
      recorder_(recorder),
      game_(game),
      watch_(watch),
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
    if (watch_ && watch_->Active()) return WatchStep(look);
    if (game_) game_->BeforeInput();
    world_.input().BeginFrame();
    if (!ReadEvents(look, [this](const SDL_Event& event) { feeder_.Feed(event); })) return false;
    RunFrame(true);
    if (watch_ && watch_->StartIfAsked()) mustPaint_ = true;
    return !Over();
}

bool FrameStep::ReadEvents(bool look, const std::function<void(const SDL_Event&)>& take) {
    pressesRead_ = 0;
    presentedAt_.reset();
    // Every event queued, also those queued behind the marker SDL_WaitEventTimeout leaves in the
    // queue, where SDL_PollEvent would stop and leave them (a press that woke the wait) a frame.
    if (look) SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        if (IsPress(event)) ++pressesRead_;
        take(event);
    }
    if (feeder_.QuitRequested()) return false;
    if (layout_.Follow()) mustPaint_ = true;
    return true;
}

bool FrameStep::WatchStep(bool look) {
    if (!ReadEvents(look, [this](const SDL_Event& event) { WatchEvent(event); })) return false;
    // The watched game's frames take their recorded lengths; the clock only paces the picture.
    clock_.Tick(Now());
    if (!watch_->Active()) {
        mustPaint_ = true;  // left for the menu, which the next step runs
        return !Over();
    }
    watch_->Step(
        [this](double seconds, bool draw) {
            if (draw) world_.RunFrame(seconds, [this] { Draw(); });
            else world_.RunFrame(seconds);
        },
        [this] { Draw(); });
    if (!watch_->Active()) mustPaint_ = true;
    return !Over();
}

// Only the watch's own controls act; the window's own events (closed, resized, a pad plugged
// in) go on as ever. Focus lost pauses the watch, never the watched game.
void FrameStep::WatchEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
            if (event.key.repeat != 0) return;
            if (event.key.keysym.sym == SDLK_AC_BACK) return watch_->Leave();
            if (const auto key = sdl::KeyFromKeyboard(event.key.keysym.sym, event.key.keysym.scancode)) watch_->KeyDown(*key);
            return;
        case SDL_CONTROLLERBUTTONDOWN:
            if (const auto key = sdl::KeyFromPadButton(static_cast<SDL_GameControllerButton>(event.cbutton.button))) watch_->KeyDown(*key);
            return;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID)
                watch_->Press(sdl::DesktopWindow::MouseToCanvas(static_cast<float>(event.button.x), static_cast<float>(event.button.y),
                                                               world_.layout().Canvas()));
            return;
        case SDL_FINGERDOWN:
            watch_->Press(sdl::DesktopWindow::FingerToCanvas(event.tfinger.x, event.tfinger.y, world_.layout().Canvas()));
            return;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) return game::OnWindowFocusLost(world_);
            return feeder_.Feed(event);
        case SDL_QUIT:
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET: return feeder_.Feed(event);
        default: return;
    }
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
    // A picture still owed (the window asked for one, particles to clear) needs the next frame;
    // so does a watched game, whose input is its record's, not the window's.
    if (mustPaint_ || particlesShown_ || (watch_ && watch_->Playing())) return next;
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
