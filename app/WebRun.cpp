// cellfall in a browser: the page's module calls main once; main opens the canvas and hands one
// frame step to the browser's animation frames. The game itself is set up as soon as the store's
// saved data has been read from IndexedDB (mount_store.js), which runs beside the downloads and
// main's canvas. The page (platform/web/site) passes the options (the store folder it mounted)
// and shows a loading bar until the first frame is drawn.
#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/CommandLine.h"
#include "app/BestGameWatch.h"
#include "app/FrameStep.h"
#include "app/LayoutReport.h"
#include "app/GameHost.h"
#include "app/GameInProgress.h"
#include "app/StateDump.h"
#include "app/SystemSeed.h"
#include "engine/core/World.h"
#include "game/GameHooks.h"
#include "platform/sdl/DesktopWindow.h"
#include "platform/sdl/FontFinder.h"
#include "platform/sdl/Painter.h"
#include "platform/sdl/SdlMixer.h"
#include "platform/web/PageLife.h"
#include "platform/web/StoreSync.h"
#include "platform/web/WebDevice.h"

namespace {

// The fonts travel in the page's data, as the pictures do: a browser has no fontconfig.
const sdl::FontFiles kBundledFonts{"/fonts/DejaVuSans.ttf", "/fonts/DejaVuSans-Bold.ttf"};

// Everything a browser run holds; it lives until the page goes, as the page's module does.
struct WebRun {
    headless::Options options;
    web::WebDevice device;
    std::unique_ptr<sdl::SdlMixer> mixer;
    std::unique_ptr<app::Host> host;
    std::string argv0;
    std::unique_ptr<sdl::DesktopWindow> window;
    std::unique_ptr<sdl::Painter> painter;
    eng::SpriteAsset adPicture;
    std::unique_ptr<app::GameInProgress> game;
    std::unique_ptr<app::BestGameWatch> watch;
    std::unique_ptr<app::FrameStep> step;
    web::StoreSync sync;
    web::PageLife life;
    bool started = false;  // the game set up (StartGame), which waits for the store's read
    bool stopped = false;  // Stop ran: nothing starts after it
    bool firstFrameTold = false;
    bool soundOpened = false;
    bool scenesChecked = false;
    std::string lastDump;
    std::string lastLayout;
    bool asleep = false;  // no animation frames asked for until input or the next deadline
    bool pressFrame = false;  // the frame running is one a press that woke the page asked for
};

// Missed frames a machine too slow for the frame rate runs back to back before the next drawn one.
constexpr double kCatchUpFrames = 4;
// The longest sleep whose frames are all run on waking (seconds): a page hidden for hours (a tab
// in the background) would otherwise run hundreds of thousands of frames in one go when shown;
// the rest of a longer sleep goes into one longer frame, as a stall's does.
constexpr double kLongestSleepCaughtUp = 60;

// The one run of this page, for the functions the page calls (a JavaScript entry has no other
// way in). Set once in main.
WebRun* g_run = nullptr;

// A named point of the start-up on the page's performance timeline ("cellfall:" + name), where
// bench/web_page_bench.mjs and a browser's profiler find it. Costs a microsecond; only start-up
// and the first frame mark anything.
EM_JS(void, Mark, (const char* name), {
    if (typeof performance !== 'undefined' && performance.mark) performance.mark('cellfall:' + UTF8ToString(name));
});

// Whether mount_store.js has read the saved data into the store folder.
EM_JS(bool, StoreRead, (), { return !!Module.cellfallStoreRead; });

// Lets mount_store.js start the game the moment the read ends, rather than at the next frame.
EM_JS(void, StartWhenStoreRead, (), {
    Module.cellfallStart = function() { Module._cellfall_start_game(); };
});

EM_JS(void, TellFirstFrame, (), {
    if (Module.onFirstFrame) Module.onFirstFrame();
});

EM_JS(void, TellStopped, (const char* why), {
    if (Module.onStopped) Module.onStopped(UTF8ToString(why));
});

// Whether the canvas's WebGL context keeps its picture between frames (open_canvas.js asks for
// it), so the painter may repaint only what changed; a context SDL made itself does not.
EM_JS(bool, CanvasKeepsPicture, (), {
    const gl = Module.preinitializedWebGLContext;
    const kept = gl && gl.getContextAttributes && gl.getContextAttributes();
    return !!(kept && kept.preserveDrawingBuffer && typeof GLctx !== 'undefined' && GLctx === gl);
});

// Why the store's saved data could not be read (mount_store.js), or an empty string.
EM_JS(char*, StoreProblem, (), {
    const why = Module.cellfallStoreProblem || "";
    const size = lengthBytesUTF8(why) + 1;
    const text = _malloc(size);
    stringToUTF8(why, text, size);
    return text;
});

// The game's phase in the page's words (platform/web/site/life.js).
std::string PhaseName(game::GamePhase phase) {
    switch (phase) {
    case game::GamePhase::Playing: return "playing";
    case game::GamePhase::Paused: return "paused";
    case game::GamePhase::Over: return "over";
    case game::GamePhase::NoGame: break;
    }
    return "none";
}

void StartGame(WebRun& run);

// ---- animation frames only while something is due ----------------------------------------------
// While the world is idle (the menu between two steps of its star, a paused game, nothing moving)
// the page stops asking for animation frames, as the desktop's loop sleeps: a timer wakes it for
// the next deadline, and input (a key, a touch, the pointer, a resize or a turn, the page shown
// again, Back) wakes it at once. Woken, it first runs the frames skipped meanwhile, back to back
// and without drawing, as the desktop does, so game time is the same as if it had never slept.
// A connected gamepad is polled, not heard: with one, the page looks again every 0.1 s.

// Stops the animation frames until `ms` milliseconds from now (< 0: until input alone).
EM_JS(void, SleepUntilInputOr, (double ms), {
    const presses = ['keydown', 'touchstart', 'mousedown'];
    const wake = function(event) {
        if (Module.cellfallWakeTimer) clearTimeout(Module.cellfallWakeTimer);
        Module.cellfallWakeTimer = 0;
        if (!Module.cellfallAsleep) return;
        Module.cellfallAsleep = false;
        if (event && presses.indexOf(event.type) >= 0) Module.cellfallPressWoke = true;
        Module._cellfall_wake();
    };
    // A press that woke the page runs its frame at once, once the canvas's own handler (SDL's)
    // has queued it: the very next event (the finger lifted) then falls in the frame after, as it
    // would on a page drawing every frame; the frame waiting for the next animation frame would
    // take both at once, and see a tap as a touch that never began.
    const pressed = function() {
        if (!Module.cellfallPressWoke) return;
        Module.cellfallPressWoke = false;
        Module._cellfall_press_frame();
    };
    Module.cellfallWake = wake;
    if (!Module.cellfallWakeOn) {
        Module.cellfallWakeOn = true;
        const events = ['keydown', 'keyup', 'pointerdown', 'pointerup', 'pointermove', 'pointercancel', 'touchstart',
                        'touchmove', 'touchend', 'touchcancel', 'mousedown', 'mouseup', 'mousemove', 'wheel', 'resize',
                        'orientationchange', 'focus', 'blur', 'pageshow', 'popstate', 'online', 'offline',
                        'gamepadconnected'];
        for (const e of events) window.addEventListener(e, wake, {capture: true, passive: true});
        for (const e of presses) window.addEventListener(e, pressed, {passive: true});
        document.addEventListener('visibilitychange', wake, {capture: true, passive: true});
        document.addEventListener('fullscreenchange', wake, {capture: true, passive: true});
    }
    Module.cellfallAsleep = true;
    Module.cellfallSleeps = (Module.cellfallSleeps || 0) + 1;
    // Hidden, nothing is seen: no deadline wakes the page, only its coming back (or input).
    if (document.visibilityState === 'hidden') ms = -1;
    const pads = navigator.getGamepads ? Array.from(navigator.getGamepads()).some(function(p) { return !!p; }) : false;
    if (pads) ms = ms < 0 ? 100 : Math.min(ms, 100);
    Module.cellfallWakeTimer = ms >= 0 ? setTimeout(wake, ms) : 0;
});

// Wakes a sleeping page at once: something outside a frame changed the world (the page hidden, Back).
EM_JS(void, WakeNow, (), {
    if (Module.cellfallWake) Module.cellfallWake();
});

// After a frame: sleeps when nothing is due before the frame after next (the desktop's test).
void SleepWhileIdle(WebRun& run) {
    const std::optional<double> wake = run.step->WakeTime();
    if (wake && *wake <= run.step->NextDue() + run.step->Period() / 2) return;
    run.asleep = true;
    emscripten_pause_main_loop();
    SleepUntilInputOr(wake ? std::max(0.0, (*wake - app::Now()) * 1000) : -1.0);
}

// A frame for a press that woke the page may run before its due time, as the desktop's does,
// while the one before it was due by now: game time stays within a frame of the real one.
bool MayRunEarly(const WebRun& run) {
    return run.pressFrame && run.step->NextDue() - run.step->Period() <= app::Now();
}

// Before a frame: after a sleep, every frame skipped meanwhile (the desktop's way); else, on a
// machine too slow for the frame rate, a few missed frames, so game time follows the real one;
// the rest of a longer stall goes into one longer frame (the frame clock's cap). Returns how
// many it ran.
long CatchUpFrames(WebRun& run) {
    const double now = app::Now();
    const double due = run.step->NextDue(), period = run.step->Period();
    if (std::exchange(run.asleep, false)) return run.step->CatchUp(std::min(now, due + kLongestSleepCaughtUp));
    return run.step->CatchUp(std::min(now, due + kCatchUpFrames * period));
}

// While asleep, the frames due by now run when asked for the game's state (the page's tests,
// which count time in frames), so the state is the one the game would show had it never slept;
// the frame due at the wake time itself is left to the frame that draws it.
void CatchUpWhileAsleep(WebRun& run) {
    if (!run.asleep || !run.step || run.stopped) return;
    const std::optional<double> wake = run.step->WakeTime();
    const double until = std::min(app::Now(), run.step->NextDue() + kLongestSleepCaughtUp);
    run.step->CatchUp(wake ? std::min(until, *wake) : until);
}

void Stop(WebRun& run, const std::string& why) {
    run.stopped = true;
    emscripten_cancel_main_loop();
    if (run.host && run.host->world) run.host->world->Quit();
    web::StoreSync::SaveNow();
    if (!why.empty()) std::cerr << "cellfall: " << why << '\n';
    TellStopped(why.c_str());
}

// One animation frame: the browser calls this at the screen's rate; the game's frame runs when
// the frame clock says it is due, so a 120 Hz screen plays at the game's own rate.
void Frame(void* arg) {
    WebRun& run = *static_cast<WebRun*>(arg);
    if (!run.started) {
        if (!StoreRead()) return;
        StartGame(run);
        if (!run.started) return;
    }
    try {
        // What the first picture does not need waits until it is up, one thing per animation
        // frame: the sound device (the menu's music asked for meanwhile starts then), then the
        // scenes not shown yet.
        if (run.firstFrameTold && !run.soundOpened) {
            run.soundOpened = true;
            std::string why;
            if (!run.mixer->OpenDevice(why)) run.host->world->log().Write("web: no sound (" + why + "); the game runs silent");
            Mark("sound");
        } else if (run.firstFrameTold && !run.scenesChecked) {
            // A bad scene stops the page with its message, as at start-up.
            run.scenesChecked = true;
            try {
                app::CheckAllScenes(*run.host);
            } catch (const eng::DataError& e) {
                Stop(run, e.what());
                return;
            }
            Mark("scenes-checked");
        }
        // Frames caught up leave the next one due within half a frame: it runs now, as the
        // desktop's would after its short sleep, not at the animation frame after, which would
        // find another frame to catch up and never draw.
        const bool caughtUp = run.firstFrameTold && CatchUpFrames(run) > 0;
        // A frame due within half a period runs at this animation frame. The game's schedule
        // starts on an animation frame, so its frames fall due just about as the animation frames
        // come: held to "due now", the slightest jitter left one animation frame without a game
        // frame and the next with two, one of them undrawn (30 pictures a second, and a touch
        // drawn a frame late). A frame run early still lasts one period.
        if (run.step->WaitTime() > run.step->Period() / 2 && !caughtUp && !MayRunEarly(run)) return;
        if (!run.firstFrameTold) Mark("first-frame-start");
        const bool more = run.step->Step();
        run.sync.AfterFrame(*run.host->world, run.game->changes() + game::FileWrites(*run.host->world));
        run.life.AfterFrame();
        if (!run.firstFrameTold) {
            run.firstFrameTold = true;
            Mark("first-frame-end");
            TellFirstFrame();
        }
        if (!more) return Stop(run, "");
        if (run.scenesChecked) SleepWhileIdle(run);
    } catch (const std::exception& e) {
        Stop(run, std::string("stopped: ") + e.what());
    }
}

// The canvas and its renderer need neither the store nor the game: main opens them while the
// store's read is still on its way.
void OpenCanvas(WebRun& run) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0)
        throw std::runtime_error(std::string("the canvas could not be used: ") + SDL_GetError());
    // WebGL draws the canvas's own pixels, crisp at the screen's pixel ratio; a browser without
    // it gets the software renderer on a canvas of CSS pixels.
    const sdl::RendererChoice webgl{sdl::RendererKind::Accelerated, false, "the page's WebGL"};
    // SDL's 2D drawing never tests depth: without a depth buffer the canvas's drawing buffer is
    // smaller to make (open_canvas.js asks for the same).
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    run.window = std::make_unique<sdl::DesktopWindow>(std::filesystem::path(), false, webgl);
    Mark("canvas");
}

// The game, once the store folder holds what was saved: host, first scene, painter and step.
// The sound device opens after the first picture (Frame); its mixer is there from the start.
void SetUpGame(WebRun& run) {
    run.host = app::MakeHost(run.options, run.argv0.c_str(), "/store", app::SceneCheck::Later);
    eng::World& world = *run.host->world;
    world.device().SetSystem(&run.device);  // --offline still pins "no network" over it
    // No IndexedDB, or the site's storage blocked: the game plays, and the menu's notice says
    // that its scores will not be kept, as the desktop's does without a data folder.
    char* problem = StoreProblem();
    if (*problem && world.store().NotKept().empty()) world.store().SetNotKept(problem);
    std::free(problem);
    web::StoreSync::Attach(&world);
    web::PageLife::Attach({[&world] {
                               game::OnWindowFocusLost(world);
                               WakeNow();
                           },
                           [&world] { return PhaseName(game::Phase(world)); }});
    Mark("host");
    run.mixer = sdl::SdlMixer::Create(world.log());
    world.SetMixer(run.mixer.get());
    // A game cut short (a reload, a tab the browser ended) comes back, paused.
    run.game = std::make_unique<app::GameInProgress>(world, world.store().FilePath().parent_path());
    run.watch = std::make_unique<app::BestGameWatch>(world, world.store().FilePath().parent_path());
    run.watch->Look();
    Mark("resume-start");
    if (!run.options.scene.empty() || !run.game->Resume()) app::LoadFirstScene(*run.host, run.options);
    else Mark("resumed");
    Mark("scene");
    world.log().Write("web: " + run.window->rendererName() + " renderer");
    world.log().Write("web: seed " + std::to_string(run.options.seed));
    run.painter = std::make_unique<sdl::Painter>(run.window->renderer(), world.log(), kBundledFonts);
    run.painter->SetPictureKept(CanvasKeepsPicture());
    world.log().Write(std::string("web: ") + (run.painter->partial() ? "paints draw only what changed" : "every paint draws everything"));
    run.adPicture = app::AdPicture(run.host->assets);
    run.step = std::make_unique<app::FrameStep>(world, run.options, *run.window, *run.painter, run.adPicture, nullptr, run.game.get(),
                                              run.watch.get());
    Mark("ready");
}

// A bad data file (eng::DataError) stops the page with its message, as a bad option does in main.
void StartGame(WebRun& run) {
    if (run.started || run.stopped || !run.window) return;
    try {
        SetUpGame(run);
        run.started = true;
    } catch (const std::exception& e) {
        Stop(run, e.what());
    }
}

}  // namespace

extern "C" {

// The state dump, as `--dump` writes it, for the page's tests. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* cellfall_state_dump() {
    if (!g_run || !g_run->host || !g_run->host->world) return "null";
    CatchUpWhileAsleep(*g_run);
    g_run->lastDump = app::StateDump(*g_run->host->world).dump();
    return g_run->lastDump.c_str();
}

// What is on screen where (app/LayoutReport.h), in canvas units; the page turns it into CSS pixels.
EMSCRIPTEN_KEEPALIVE const char* cellfall_layout() {
    if (!g_run || !g_run->host || !g_run->host->world) return "null";
    g_run->lastLayout = app::LayoutReport(*g_run->host->world).dump();
    return g_run->lastLayout.c_str();
}

// The page is going (hidden, or left): the game in play is written first, then the folder saved.
EMSCRIPTEN_KEEPALIVE void cellfall_save_now() {
    if (g_run && g_run->game) g_run->game->Save();
    web::StoreSync::SaveNow();
}

// Input or a deadline after an idle sleep: animation frames again.
EMSCRIPTEN_KEEPALIVE void cellfall_wake() {
    if (g_run && g_run->asleep && !g_run->stopped) emscripten_resume_main_loop();
}

// A press woke the page and is queued: its frame runs now rather than at the next animation frame.
EMSCRIPTEN_KEEPALIVE void cellfall_press_frame() {
    if (!g_run || !g_run->started || g_run->stopped || !g_run->firstFrameTold) return;
    g_run->pressFrame = true;
    Frame(g_run);
    g_run->pressFrame = false;
}

EMSCRIPTEN_KEEPALIVE void cellfall_start_game() {
    if (g_run) StartGame(*g_run);
}

}  // extern "C"

int main(int argc, char** argv) {
    // A finger arrives once, as a finger: neither copy (finger as mouse, mouse as finger) is wanted.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // Keys reach the game wherever the page has the focus; the page itself takes no key.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");

    Mark("main");
    g_run = new WebRun;  // never freed: the page's end frees everything
    WebRun& run = *g_run;
    try {
        run.options = headless::ParseCommandLine(argc, argv);
        app::ChooseSeedForPlayer(run.options);
        run.argv0 = argc > 0 ? argv[0] : "cellfall";
        OpenCanvas(run);
    } catch (const headless::UsageError& e) {
        Stop(run, e.what());
        return 2;
    } catch (const std::exception& e) {
        Stop(run, e.what());
        return 2;
    }
    if (StoreRead()) StartGame(run);
    else StartWhenStoreRead();
    if (run.stopped) return 2;
    // 0: the browser's own rate (requestAnimationFrame); the loop returns here at once.
    emscripten_set_main_loop_arg(Frame, &run, 0, false);
    return 0;
}
