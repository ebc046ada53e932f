#include "platform/web/PageLife.h"

#include <emscripten.h>

#include "engine/core/World.h"
#include "game/GameHooks.h"
#include "platform/web/StoreSync.h"

namespace web {
namespace {

// The page's calls come between animation frames, never inside one; they reach the game here.
eng::World* g_world = nullptr;

const char* PhaseName(game::GamePhase phase) {
    switch (phase) {
    case game::GamePhase::Playing: return "playing";
    case game::GamePhase::Paused: return "paused";
    case game::GamePhase::Over: return "over";
    case game::GamePhase::NoGame: break;
    }
    return "none";
}

EM_JS(void, TellPhase, (const char* phase), {
    if (Module.onGamePhase) Module.onGamePhase(UTF8ToString(phase));
});

// A pause asked for between frames: while the page is hidden no frame runs, so the game pauses
// now, and the page hears of it now (the screen's wake lock goes, the history entry stays).
void PauseNow() {
    if (!g_world) return;
    game::OnFocusLost(*g_world);
    TellPhase(PhaseName(game::Phase(*g_world)));
}

}  // namespace

void PageLife::Attach(eng::World* world) { g_world = world; }

void PageLife::AfterFrame(eng::World& world) {
    const game::GamePhase phase = game::Phase(world);
    if (static_cast<int>(phase) == told_) return;
    told_ = static_cast<int>(phase);
    TellPhase(PhaseName(phase));
}

}  // namespace web

extern "C" {

// The page was hidden, frozen or left: a game in play pauses, and the store is saved.
EMSCRIPTEN_KEEPALIVE void cellfall_page_hidden() {
    web::PauseNow();
    web::StoreSync::SaveNow();
}

// Back, while a game was played: it pauses (the pause panel comes up); the page stays.
EMSCRIPTEN_KEEPALIVE void cellfall_back_pressed() { web::PauseNow(); }

}  // extern "C"
