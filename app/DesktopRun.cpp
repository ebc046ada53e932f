#include "app/DesktopRun.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "app/FrameLog.h"
#include "app/BestGameWatch.h"
#include "app/FrameStep.h"
#include "app/FrameWait.h"
#include "app/GameInProgress.h"
#include "app/GameHost.h"
#include "app/OutputFile.h"
#include "app/RecordedNetwork.h"
#include "app/StateDump.h"
#include "app/SystemSeed.h"
#include "app/UserStoreFolder.h"
#include "engine/core/Assets.h"
#include "platform/common/InputRecorder.h"
#include "platform/sdl/DesktopWindow.h"
#include "platform/sdl/FontFinder.h"
#include "platform/sdl/Painter.h"
#include "platform/sdl/RendererChoice.h"
#include "platform/sdl/SdlMixer.h"

namespace app {
namespace {

struct StartFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Owns SDL's video and gamepad subsystems for the length of the window's life. Gamepads start
// after the first picture (StartPads): looking for them walks udev's device tree, which the
// first picture does not need; the pads there already then arrive as "added" events.
struct VideoSession {
    VideoSession() {
        // Xlib's input method reads the locale's whole table of compose sequences (thousands of
        // lines, a quarter of the start-up's work) when SDL opens the display. The game has no
        // text entry, so none of them is ever used. Only for that moment: a browser opened
        // later must not inherit it, and a player's own XCOMPOSEFILE is left as it is.
        const bool quietCompose = !std::getenv("XCOMPOSEFILE");
        if (quietCompose) setenv("XCOMPOSEFILE", "/dev/null", 1);
        const int started = SDL_InitSubSystem(kVideo);
        if (quietCompose) unsetenv("XCOMPOSEFILE");
        if (started != 0) throw StartFailure(std::string("the window system did not start: ") + SDL_GetError());
        // With no display SDL falls back to drawing into memory, and the game would run where no
        // one can see it; that is only wanted when asked for by name.
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        if ((driver == "offscreen" || driver == "dummy") && !(asked && *asked)) {
            SDL_QuitSubSystem(kVideo);
            throw StartFailure("there is no display to open a window on (is DISPLAY or WAYLAND_DISPLAY set?); --headless runs without one");
        }
    }
    ~VideoSession() {
        if (pads) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        SDL_QuitSubSystem(kVideo);
    }
    VideoSession(const VideoSession&) = delete;
    VideoSession& operator=(const VideoSession&) = delete;

    // Once; a machine whose gamepads cannot be read plays by keyboard, mouse and touch.
    void StartPads(eng::Log& log) {
        if (triedPads) return;
        triedPads = true;
        pads = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        if (!pads) log.Write(std::string("desktop: gamepads cannot be read (") + SDL_GetError() + ")");
    }

    static constexpr Uint32 kVideo = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
    bool triedPads = false, pads = false;
};

// Everything a desktop run holds, in an order whose reverse tears down safely: the game goes
// (and shuts down, still hearing its mixer) before the mixer, the window and SDL itself.
struct DesktopRun {
    std::optional<OutputFile> recordFile, dumpFile, frameLogFile;
    std::unique_ptr<sdl::SdlMixer> mixer;
    std::unique_ptr<Host> host;
    std::unique_ptr<common::InputRecorder> recorder;
    std::unique_ptr<GameInProgress> game;
    std::unique_ptr<BestGameWatch> watch;
    bool failed = false;  // the run ended as asked but left something undone, said on standard error

    ~DesktopRun() {
        watch.reset();
        game.reset();
        host.reset();
        mixer.reset();
        SDL_Quit();
    }

    void OpenFiles(const headless::Options& options) {
        if (!options.recordFile.empty()) {
            recordFile.emplace(options.recordFile);
            recorder = std::make_unique<common::InputRecorder>(recordFile->stream());
        }
        if (!options.screenshotFile.empty() && !std::ofstream(options.screenshotFile, std::ios::binary | std::ios::trunc))
            throw StartFailure(options.screenshotFile + ": cannot be written");
        if (!options.dumpFile.empty()) dumpFile.emplace(options.dumpFile);
        if (!options.frameLogFile.empty()) frameLogFile.emplace(options.frameLogFile);
    }

    // The mixer is there from the first scene on; its device opens once a picture is shown, and
    // it is opened and closed away from the frames.
    void MakeMixer() {
        mixer = sdl::SdlMixer::Create(host->world->log(), sdl::SdlMixer::DeviceCalls::Background);
        host->world->SetMixer(mixer.get());
    }

    void OpenSound() {
        eng::Log& log = host->world->log();
        const auto tell = [&log](const std::string& why) {
            const std::string line = "desktop: no sound device (" + why + "); the game runs silent";
            log.Write(line);
            std::cerr << "cellfall: " << line << '\n';
        };
        mixer->WhenMissing(tell);
        std::string why;
        if (!mixer->OpenDevice(why)) tell(why);
    }

    void StartRecording(const headless::Options& options) {
        if (!recorder) return;
        eng::World& world = *host->world;
        common::RecordingStart start;
        start.seed = options.seed;
        start.scene = world.SceneName();
        start.file = options.recordFile;
        for (const auto& [key, value] : world.store().Values()) start.store.emplace_back(key, value);
        // A machine without a network plays as offline, so its replay must be offline too.
        start.offline = options.offline || world.device().Network() == eng::Reachability::NotReachable;
        start.adDelay = options.adDelay;
        // The games a replay enters into its scores carry the window's day.
        start.date = options.date.empty() ? LocalDate() : options.date;
        const eng::InputMap& shipped = world.input().shippedMap();
        for (const auto& [button, keys] : world.input().map().buttons)
            if (const auto it = shipped.buttons.find(button); it == shipped.buttons.end() || it->second != keys)
                start.keys.emplace_back(button, keys);
        recorder->Start(start);
        // A recording that cannot be written is reported before the window opens.
        recordFile->Check();
    }

    void Play(const headless::Options& options) {
        eng::World& world = *host->world;
        VideoSession video;
        const sdl::RendererChoice choice = sdl::ChooseRenderer(options.renderer);
        sdl::DesktopWindow window(host->assets / "icons" / "cellfall.png", options.fullscreen, choice);
        world.log().Write("desktop: renderer " + window.rendererName() + " (" + choice.why + ")");
        sdl::Painter painter(window.renderer(), world.log(), sdl::FindFonts());
        const eng::SpriteAsset adPicture = AdPicture(host->assets);
        FrameStep step(world, options, window, painter, adPicture, recorder.get(), game.get(), watch.get());
        std::optional<FrameLog> frameLog;
        if (frameLogFile) frameLog.emplace(frameLogFile->stream(), Now());
        for (bool more = step.Step(); more;) {
            // What the first picture does not need waits until it is on the screen.
            if (step.painted() > 0 && !video.triedPads) {
                video.StartPads(world.log());
                OpenSound();
            }
            mixer->Tend(Now());
            const FrameWake wake = WaitForNextFrame(step, mixer->NextTendTime(Now()));
            const long before = world.FramesRun();
            more = step.Step(!wake.looked);
            if (frameLog && world.FramesRun() != before) frameLog->Frame(world.FramesRun(), wake, step);
        }
        std::string why;
        if (!options.screenshotFile.empty() && !step.SaveLastPicture(options.screenshotFile, why)) {
            std::cerr << "cellfall: " << options.screenshotFile << ": the picture cannot be written (" << why << ")\n";
            failed = true;
        }
        // How much drawing the run cost, for anyone checking that an idle screen stays idle.
        world.log().Write("desktop: " + std::to_string(step.painted()) + " of " + std::to_string(world.FramesRun()) + " frames painted");
        if (painter.partial()) world.log().Write("desktop: " + std::to_string(painter.partialPaints()) + " paints drew only what changed");
    }

    void Finish() {
        eng::World& world = *host->world;
        world.Quit();
        game->Close();
        if (recorder) {
            recorder->Finish(world.FramesRun());
            recordFile->Close();
        }
        if (frameLogFile) frameLogFile->Close();
        if (dumpFile) {
            dumpFile->stream() << StateDump(world).dump(2) << '\n';
            dumpFile->Close();
        }
    }
};

}  // namespace

int RunDesktop(const headless::Options& asked, const char* argv0) {
    headless::Options options = asked;
    ChooseSeedForPlayer(options);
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
        const UserStoreFolder data = options.storeDir.empty() ? ChooseUserStoreFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"))
                                                              : UserStoreFolder{};
        run.host = MakeHost(options, argv0, data.folder);
        // The seed of this start, for a bug report; the recording names it too.
        run.host->world->log().Write("desktop: seed " + std::to_string(options.seed));
        TellWhenScoresAreNotKept(*run.host->world, data.problem);
        run.OpenFiles(options);
        run.MakeMixer();
        if (run.recorder && !options.offline) HoldLiveNetwork(run.host->world->device());
        run.game = std::make_unique<GameInProgress>(*run.host->world, run.host->world->store().FilePath().parent_path());
        run.watch = std::make_unique<BestGameWatch>(*run.host->world, run.host->world->store().FilePath().parent_path());
        run.watch->Look();
        // A game cut short comes back, unless the run asks for a scene of its own, or records
        // its play (a recording's replay starts from the first scene).
        const bool resume = options.scene.empty() && options.recordFile.empty();
        if (!resume || !run.game->Resume()) LoadFirstScene(*run.host, options);
        run.StartRecording(options);
        run.Play(options);
        run.Finish();
        return run.failed ? 2 : 0;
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
