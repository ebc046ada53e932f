// Work per frame of the real window backend: the desktop loop of app/DesktopRun.cpp with a clock
// around each frame's work (events, the world's frame, drawing and presenting), outside the wait
// for the next frame. Run under a display (Xvfb in bench/run.sh):
//   cellfall_window_frames --scene Game --seconds 20 [--paused]
// Prints one line: frames, frames per second, worst and 99th-percentile frame work in ms.
#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/GameHost.h"
#include "game/core/GameController.h"
#include "platform/common/DrawList.h"
#include "platform/common/FrameClock.h"
#include "platform/sdl/DesktopWindow.h"
#include "platform/sdl/EventFeeder.h"
#include "platform/sdl/FontFinder.h"
#include "platform/sdl/Painter.h"
#include "platform/sdl/SdlMixer.h"

namespace {

struct Args {
    std::string scene = "Game";
    double seconds = 20;
    bool paused = false;
};

Args Parse(int argc, char** argv) {
    Args a;
    for (int i = 1; i < argc; ++i) {
        const std::string opt = argv[i];
        if (opt == "--paused") {
            a.paused = true;
            continue;
        }
        if (i + 1 >= argc) throw std::invalid_argument(opt + ": needs a value");
        const std::string value = argv[++i];
        if (opt == "--scene") {
            a.scene = value;
        } else if (opt == "--seconds") {
            int s = 0;
            auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), s);
            if (ec != std::errc() || p != value.data() + value.size() || s < 1 || s > 3600)
                throw std::invalid_argument("--seconds: expected a whole number from 1 to 3600, got '" + value + "'");
            a.seconds = s;
        } else {
            throw std::invalid_argument("unknown option '" + opt + "'");
        }
    }
    return a;
}

double Now() { return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency()); }

void SleepUntilDue(const common::FrameClock& clock) {
    for (;;) {
        const auto ms = static_cast<Uint32>(clock.WaitTime(Now()) * 1000);
        if (ms == 0) return;
        SDL_Delay(ms);
    }
}

// As the pause key does; the scene's starts have run by then.
void Pause(eng::World& world) {
    auto* gc = world.FindComponent<game::GameController>();
    if (!gc) throw std::invalid_argument("--paused needs the Game scene");
    gc->TogglePause();
    if (!gc->isPaused) throw std::runtime_error("the game did not pause");
}

int Measure(const Args& a, const char* argv0) {
    headless::Options o;
    o.scene = a.scene;
    auto host = app::MakeHost(o, argv0, {});  // a temporary store: the player's stays untouched
    eng::World& world = *host->world;
    std::string why;
    auto mixer = sdl::SdlMixer::Open(world.log(), why);
    if (mixer) world.SetMixer(mixer.get());
    app::LoadFirstScene(*host, o);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("the window system did not start: ") + SDL_GetError());
    {
        sdl::DesktopWindow window(host->assets / "icons" / "cellfall.png", false);
        sdl::Painter painter(window.renderer(), world.log(), sdl::FindFonts());
        const eng::SpriteAsset* particle = world.assets().Sprite("sprites/particle", world.log());
        bool mustPaint = true;
        long painted = 0;
        std::uint64_t shown = 0;
        sdl::EventFeeder::Hooks hooks;
        hooks.mouseToCanvas = sdl::DesktopWindow::MouseToCanvas;
        hooks.fingerToCanvas = sdl::DesktopWindow::FingerToCanvas;
        hooks.toggleFullscreen = [] {};
        hooks.repaint = [&mustPaint] { mustPaint = true; };
        hooks.focusLost = [] {};  // the measured game must not pause on its own
        sdl::EventFeeder feeder(world, hooks, nullptr);
        const auto draw = [&] {
            const common::DrawList list = common::BuildDrawList(world, particle);
            const std::uint64_t hash = common::HashDrawList(list);
            if (mustPaint || shown != hash) {
                painter.Paint(list);
                shown = hash;
                mustPaint = false;
                ++painted;
            }
            world.TakeRedraw();
        };

        common::FrameClock clock(1.0 / 60);
        std::vector<double> work;
        const long frames = static_cast<long>(a.seconds * 60) + 1;
        double secondStart = 0, lastStart = 0;
        for (long f = 0; f < frames; ++f) {
            SleepUntilDue(clock);
            const double start = Now();
            if (f == 1) secondStart = start;
            lastStart = start;
            world.input().BeginFrame();
            SDL_Event event;
            while (SDL_PollEvent(&event)) feeder.Feed(event);
            world.RunFrame(clock.Tick(Now()), draw);
            work.push_back(Now() - start);
            if (f == 0 && a.paused) Pause(world);
        }
        // Frames per second from the starts of the frames after the first.
        const double fps = static_cast<double>(frames - 2) / (lastStart - secondStart);
        // The first frame loads the pictures and fonts: start-up, reported on its own.
        const double first = work.front() * 1000;
        work.erase(work.begin());
        std::vector<double> sorted = work;
        std::sort(sorted.begin(), sorted.end());
        const double worst = sorted.back() * 1000;
        const double p99 = sorted[static_cast<std::size_t>(0.99 * static_cast<double>(sorted.size() - 1))] * 1000;
        double sum = 0;
        for (double w : work) sum += w;
        std::printf("window %s%s: %zu frames at %.2f fps; frame work worst %.3f ms, p99 %.3f ms, mean %.3f ms; first frame %.1f ms; %ld painted\n",
                    a.scene.c_str(), a.paused ? " paused" : "", work.size(), fps, worst, p99,
                    sum / static_cast<double>(work.size()) * 1000, first, painted);
    }
    world.Quit();
    host.reset();
    mixer.reset();
    SDL_Quit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Measure(Parse(argc, argv), argv[0]);
    } catch (const std::exception& e) {
        std::cerr << "cellfall_window_frames: " << e.what() << '\n';
        return 2;
    }
}
