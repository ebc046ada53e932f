#include "platform/web/PageLife.h"

#include <emscripten.h>

#include <utility>

#include "platform/web/StoreSync.h"

namespace web {
namespace {

// The page's calls come between animation frames, never inside one; they reach the game here.
PageLife::Game g_game;

EM_JS(void, TellPhase, (const char* phase), {
    if (Module.onGamePhase) Module.onGamePhase(UTF8ToString(phase));
});

// A pause asked for between frames: while the page is hidden no frame runs, so the game pauses
// now, and the page hears of it now (the screen's wake lock goes).
void PauseNow() {
    if (!g_game.pause) return;
    g_game.pause();
    TellPhase(g_game.phase().c_str());
}

}  // namespace

void PageLife::Attach(Game game) { g_game = std::move(game); }

void PageLife::AfterFrame() {
    if (!g_game.phase) return;
    std::string phase = g_game.phase();
    if (phase == told_) return;
    told_ = std::move(phase);
    TellPhase(told_.c_str());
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
