// Frames of the real window loop: the game's own frame step (app/FrameStep) and the wait between
// frames (app/FrameWait), as `cellfall` runs them, with a clock around each drawn frame. So it
// sees what the game does: the sleep while nothing is due, the frames caught up after it, the
// picture built and painted only when something changed. Run under a display (Xvfb in
// bench/run.sh):
//   cellfall_window_frames --scene Game|Menu --seconds 20 [--paused] [--renderer software|accelerated] [--after 2]
// (--after: seconds the loop runs unmeasured first, so that a menu's titles have faded in)
// Prints one line: game frames per second, how often the loop woke, CPU, frame work (the time
// of each drawn frame's events, world frame, drawing and presenting) and how late frames started.
#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/FrameStep.h"
#include "app/FrameWait.h"
#include "app/GameHost.h"
#include "game/core/GameController.h"
#include "platform/sdl/DesktopWindow.h"
#include "platform/sdl/FontFinder.h"
#include "platform/sdl/Painter.h"
#include "platform/sdl/RendererChoice.h"
#include "platform/sdl/SdlMixer.h"

namespace {

struct Args {
    std::string scene = "Game";
    int seconds = 20;
    int after = 0;
    bool paused = false;
    std::string renderer;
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
            auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), a.seconds);
            if (ec != std::errc() || p != value.data() + value.size() || a.seconds < 1 || a.seconds > 3600)
                throw std::invalid_argument("--seconds: expected a whole number from 1 to 3600, got '" + value + "'");
        } else if (opt == "--after") {
            auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), a.after);
            if (ec != std::errc() || p != value.data() + value.size() || a.after < 0 || a.after > 3600)
                throw std::invalid_argument("--after: expected a whole number from 0 to 3600, got '" + value + "'");
        } else if (opt == "--renderer") {
            if (value != "software" && value != "accelerated")
                throw std::invalid_argument("--renderer: expected software or accelerated, got '" + value + "'");
            a.renderer = value;
        } else {
            throw std::invalid_argument("unknown option '" + opt + "'");
        }
    }
    return a;
}

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

void PushKey(Uint32 type, SDL_Keycode key, SDL_Scancode code) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = code;
    SDL_PushEvent(&e);
}

Uint32 WakeAtTheEnd(Uint32, void*) {
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);
    return 0;
}

// The pause key, pressed and let go as a player does, through the window's event queue.
void Pause(eng::World& world, app::FrameStep& step) {
    auto* gc = world.FindComponent<game::GameController>();
    if (!gc) throw std::invalid_argument("--paused needs the Game scene");
    PushKey(SDL_KEYDOWN, SDLK_p, SDL_SCANCODE_P);
    step.Step();
    PushKey(SDL_KEYUP, SDLK_p, SDL_SCANCODE_P);
    step.Step();
    if (!gc->isPaused) throw std::runtime_error("the game did not pause");
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

int Measure(const Args& a, const char* argv0) {
    headless::Options o;
    o.scene = a.scene;
    o.renderer = a.renderer;
    auto host = app::MakeHost(o, argv0, {});  // a temporary store: the player's stays untouched
    eng::World& world = *host->world;
    std::string why;
    auto mixer = sdl::SdlMixer::Open(world.log(), why);
    if (mixer) world.SetMixer(mixer.get());
    app::LoadFirstScene(*host, o);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
        throw std::runtime_error(std::string("the window system did not start: ") + SDL_GetError());
    {
        const sdl::RendererChoice choice = sdl::ChooseRenderer(o.renderer);
        sdl::DesktopWindow window(host->assets / "icons" / "cellfall.png", false, choice);
        sdl::Painter painter(window.renderer(), world.log(), sdl::FindFonts());
        const eng::SpriteAsset adPicture = app::AdPicture(host->assets);
        app::FrameStep step(world, o, window, painter, adPicture, nullptr);

        // The first frame loads the pictures and fonts: start-up, reported on its own.
        double start = app::Now();
        if (!step.Step()) throw std::runtime_error("the game ended in its first frame");
        const double first = app::Now() - start;
        // Paused a second into the game, as a player might.
        if (a.paused) {
            while (world.FramesRun() < 60 && step.Step()) app::WaitForNextFrame(step);
            Pause(world, step);
        }
        for (const double settled = app::Now() + a.after; app::Now() < settled && step.Step();) app::WaitForNextFrame(step);

        std::vector<double> work, late;
        long wakes = 0, lateOver2 = 0, painted = 0;
        const long firstFrames = world.FramesRun();
        const double cpuStart = CpuSeconds();
        start = app::Now();
        const double end = start + a.seconds;
        // A paused game waits for input alone: an event at the end wakes it to end the measure.
        const SDL_TimerID alarm = SDL_AddTimer(static_cast<Uint32>(a.seconds * 1000), WakeAtTheEnd, nullptr);
        bool more = true;
        while (more && app::Now() < end) {
            const app::FrameWake wake = app::WaitForNextFrame(step);
            const double stepStart = app::Now();
            more = step.Step(!wake.looked);
            work.push_back(app::Now() - stepStart);
            ++wakes;
            if (step.presentedAt()) ++painted;
            if (!wake.input && !wake.event) {
                late.push_back(wake.woke - wake.due);
                if (wake.woke - wake.due > 0.002) ++lateOver2;
            }
        }
        SDL_RemoveTimer(alarm);
        const double wall = app::Now() - start;
        const double cpu = CpuSeconds() - cpuStart;
        const double fps = static_cast<double>(world.FramesRun() - firstFrames) / wall;
        double sum = 0;
        for (double w : work) sum += w;
        std::printf("window %s%s (%s): %.2f fps over %.1f s; %ld wakes (%.1f a second), %ld painted; CPU %.2f %%; "
                    "frame work worst %.3f ms, p99 %.3f ms, mean %.3f ms; late worst %.3f ms, p99 %.3f ms, %ld of %zu "
                    "over 2 ms; first frame %.1f ms\n",
                    a.scene.c_str(), a.paused ? " paused" : "", window.rendererName().c_str(), fps, wall, wakes,
                    static_cast<double>(wakes) / wall, painted, cpu / wall * 100, Percentile(work, 1) * 1000,
                    Percentile(work, 0.99) * 1000, work.empty() ? 0 : sum / static_cast<double>(work.size()) * 1000,
                    Percentile(late, 1) * 1000, Percentile(late, 0.99) * 1000, lateOver2, late.size(), first * 1000);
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
