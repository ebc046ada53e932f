#include "app/DesktopRun.h"

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "app/GameHost.h"
#include "app/OutputFile.h"
#include "app/StateDump.h"
#include "engine/core/Assets.h"
#include "game/GameHooks.h"
#include "platform/sdl/AdOverlay.h"
#include "platform/sdl/DesktopWindow.h"
#include "platform/sdl/DrawList.h"
#include "platform/sdl/EventFeeder.h"
#include "platform/sdl/FontFinder.h"
#include "platform/sdl/FrameClock.h"
#include "platform/sdl/InputRecorder.h"
#include "platform/sdl/Painter.h"
#include "platform/sdl/SdlMixer.h"

namespace app {
namespace {

struct StartFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

double Now() {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// The user's data folder for the store; SDL makes it if needed. Empty when there is none, and
// the run then keeps its store in a temporary folder.
std::filesystem::path PrefFolder() {
    char* path = SDL_GetPrefPath("cellfall", "cellfall");
    if (!path) return {};
    std::filesystem::path folder = path;
    SDL_free(path);
    return folder;
}

void SleepUntilDue(const sdl::FrameClock& clock) {
    for (;;) {
        const auto ms = static_cast<Uint32>(clock.WaitTime(Now()) * 1000);
        if (ms == 0) return;  // less than a millisecond early is on time
        SDL_Delay(ms);
    }
}

// The full-screen ad's picture. Looked up here rather than through the world's asset store, whose
// "not found" line would land in the game's log and set a recorded game apart from its replay.
eng::SpriteAsset AdPicture(const std::filesystem::path& assets) {
    eng::SpriteAsset picture{"cellfall", assets / "icons" / "cellfall.png", 0, 0};
    if (!eng::PngSize(picture.path, picture.width, picture.height)) picture.path.clear();
    return picture;
}

// Owns SDL's video and gamepad subsystems for the length of the window's life.
struct VideoSession {
    VideoSession() {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0)
            throw StartFailure(std::string("the window system did not start: ") + SDL_GetError());
        // With no display SDL falls back to drawing into memory, and the game would run where no
        // one can see it; that is only wanted when asked for by name.
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        if ((driver == "offscreen" || driver == "dummy") && !(asked && *asked)) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
            throw StartFailure("there is no display to open a window on (is DISPLAY or WAYLAND_DISPLAY set?); --headless runs without one");
        }
    }
    ~VideoSession() { SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS); }
    VideoSession(const VideoSession&) = delete;
    VideoSession& operator=(const VideoSession&) = delete;
};

// Everything a desktop run holds, in an order whose reverse tears down safely: the game goes
// (and shuts down, still hearing its mixer) before the mixer, the window and SDL itself.
struct DesktopRun {
    std::optional<OutputFile> recordFile, dumpFile;
    std::unique_ptr<sdl::SdlMixer> mixer;
    std::unique_ptr<Host> host;
    std::unique_ptr<sdl::InputRecorder> recorder;

    ~DesktopRun() {
        host.reset();
        mixer.reset();
        SDL_Quit();
    }

    void OpenFiles(const headless::Options& options) {
        if (!options.recordFile.empty()) {
            recordFile.emplace(options.recordFile);
            recorder = std::make_unique<sdl::InputRecorder>(recordFile->stream());
        }
        if (!options.dumpFile.empty()) dumpFile.emplace(options.dumpFile);
    }

    void OpenSound() {
        eng::World& world = *host->world;
        std::string why;
        mixer = sdl::SdlMixer::Open(world.log(), why);
        if (mixer) {
            world.SetMixer(mixer.get());
            return;
        }
        const std::string line = "desktop: no sound device (" + why + "); the game runs silent";
        world.log().Write(line);
        std::cerr << "cellfall: " << line << '\n';
    }

    void StartRecording(const headless::Options& options) {
        if (!recorder) return;
        eng::World& world = *host->world;
        sdl::RecordingStart start;
        start.seed = options.seed;
        start.scene = world.SceneName();
        start.file = options.recordFile;
        for (const auto& [key, value] : world.store().Values()) start.store.emplace_back(key, value);
        // What the game saw, not what was asked: a machine without a network plays offline, and
        // its replay must too.
        start.offline = world.device().Network() == eng::Reachability::NotReachable;
        start.adDelay = options.adDelay;
        recorder->Start(start);
        // A recording that cannot be written is reported before the window opens.
        recordFile->Check();
    }

    // While recording, the network is looked at once per frame and held for that frame, so that
    // the recording can say in which frame it came or went and the replay sees the same.
    void PinNetwork(const headless::Options& options) {
        if (!recorder || options.offline) return;
        eng::Device& device = host->world->device();
        device.SetNetworkOverride(std::nullopt);
        device.SetNetworkOverride(device.Network());
    }

    void Play(const headless::Options& options) {
        eng::World& world = *host->world;
        VideoSession video;
        sdl::DesktopWindow window(host->assets / "icons" / "cellfall.png", options.fullscreen);
        sdl::Painter painter(window.renderer(), world.log(), sdl::FindFonts());
        const eng::SpriteAsset* particle = world.assets().Sprite("sprites/particle", world.log());
        const eng::SpriteAsset adPicture = AdPicture(host->assets);

        bool mustPaint = true;
        long painted = 0;
        std::optional<std::uint64_t> shown;
        sdl::EventFeeder::Hooks hooks;
        hooks.mouseToCanvas = sdl::DesktopWindow::MouseToCanvas;
        hooks.fingerToCanvas = sdl::DesktopWindow::FingerToCanvas;
        hooks.toggleFullscreen = [&window, &mustPaint] {
            window.ToggleFullscreen();
            mustPaint = true;
        };
        hooks.repaint = [&mustPaint] { mustPaint = true; };
        hooks.focusLost = [&world] { game::OnFocusLost(world); };
        sdl::EventFeeder feeder(world, hooks, recorder.get());

        // Drawn only when the picture differs from the one on screen: an idle menu costs a hash.
        // The ads go on top of everything the scene shows, as a phone's ad views sit over the app.
        std::optional<std::uint64_t> shownAds;
        const auto draw = [&] {
            // While the game clock stands still (paused) only input, a redraw request or the ads
            // can change the picture: without them not even the draw list is built.
            const bool asked = world.TakeRedraw();
            sdl::DrawList ads;
            sdl::AddAds(world, &adPicture, ads);
            const std::uint64_t adsHash = sdl::HashDrawList(ads);
            const bool still = world.TimeScale() == 0 && !world.input().AnyActivity() && !asked && !mustPaint &&
                               shownAds == adsHash;
            shownAds = adsHash;
            if (still) return;
            sdl::DrawList list = sdl::BuildDrawList(world, particle);
            sdl::AddAds(world, &adPicture, list);
            const std::uint64_t hash = sdl::HashDrawList(list);
            if (mustPaint || shown != hash) {
                painter.Paint(list);
                shown = hash;
                mustPaint = false;
                ++painted;
            }
        };

        sdl::FrameClock clock(1.0 / options.fps);
        while (!options.frames || world.FramesRun() < *options.frames) {
            SleepUntilDue(clock);
            world.input().BeginFrame();
            SDL_Event event;
            while (SDL_PollEvent(&event)) feeder.Feed(event);
            if (feeder.QuitRequested()) break;
            const double seconds = clock.Tick(Now());
            if (recorder) {
                PinNetwork(options);
                recorder->Network(world.FramesRun(), world.device().Network() != eng::Reachability::NotReachable);
                recorder->FrameTime(world.FramesRun(), seconds);
            }
            world.RunFrame(seconds, draw);
            if (world.FramesRun() == 1) clock.Restart(Now());
            if (world.QuitRequested()) break;
        }
        // How much drawing the run cost, for anyone checking that an idle screen stays idle.
        world.log().Write("desktop: " + std::to_string(painted) + " of " + std::to_string(world.FramesRun()) + " frames painted");
    }

    void Finish() {
        eng::World& world = *host->world;
        world.Quit();
        if (recorder) {
            recorder->Finish(world.FramesRun());
            recordFile->Close();
        }
        if (dumpFile) {
            dumpFile->stream() << StateDump(world).dump(2) << '\n';
            dumpFile->Close();
        }
    }
};

}  // namespace

int RunDesktop(const headless::Options& options, const char* argv0) {
    if (!options.inputFile.empty() || !options.traceFile.empty()) {
        std::cerr << "cellfall: " << (options.inputFile.empty() ? "--trace" : "--input")
                  << " needs --headless: the window takes its input from the player\n";
        return 2;
    }
    // A finger arrives once, as a finger: neither copy (finger as mouse, mouse as finger) is wanted.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");

    DesktopRun run;
    try {
        // Data files are checked, and the first scene built, before any window opens.
        run.host = MakeHost(options, argv0, options.storeDir.empty() ? PrefFolder() : std::filesystem::path());
        run.OpenFiles(options);
        run.OpenSound();
        run.PinNetwork(options);
        LoadFirstScene(*run.host, options);
        run.StartRecording(options);
        run.Play(options);
        run.Finish();
        return 0;
    } catch (const eng::DataError& e) {
        std::cerr << e.what() << '\n';
    } catch (const StartFailure& e) {
        std::cerr << "cellfall: " << e.what() << '\n';
    } catch (const OutputError& e) {
        std::cerr << "cellfall: " << e.what() << '\n';
    } catch (const sdl::WindowError& e) {
        std::cerr << "cellfall: " << e.what() << '\n';
    } catch (const std::exception& e) {
        // A fault of the game itself: one line rather than an abort, and the store is kept.
        if (run.host && run.host->world) run.host->world->Quit();
        std::cerr << "cellfall: stopped: " << e.what() << '\n';
    }
    return 2;
}

}  // namespace app
