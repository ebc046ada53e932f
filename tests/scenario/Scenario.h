#pragma once
// Runs the real game headless, in this process, from a short input script: what most game tests
// use. The store folder is a fresh temporary one unless the options name one.
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/HeadlessRun.h"
#include "engine/core/World.h"
#include "game/core/Board.h"
#include "game/core/GameController.h"
#include "game/core/Shape.h"

namespace scenario {

inline headless::Options GameOptions(std::uint64_t seed = 1) {
    headless::Options o;
    o.headless = true;
    o.scene = "Game";
    o.seed = seed;
    o.assetsDir = CELLFALL_ASSETS;
    return o;
}

inline std::unique_ptr<app::HeadlessSession> Start(const std::string& script = "", headless::Options options = GameOptions()) {
    if (options.assetsDir.empty()) options.assetsDir = CELLFALL_ASSETS;
    return std::make_unique<app::HeadlessSession>(options, script, "test-script");
}

inline game::GameController* Controller(eng::World& w) {
    eng::Entity* e = w.FindByTag("GameController");
    return e ? e->GetComponent<game::GameController>() : nullptr;
}

// The game with its effects switched on, so that the dump's sounds show what plays.
inline headless::Options WithEffects(std::uint64_t seed = 1) {
    auto o = GameOptions(seed);
    o.setStore = {{"kayit_fx", 1}};
    return o;
}

// One game run frame by frame from a script, with the controller at hand; tests add their own
// questions to it.
struct Game {
    std::unique_ptr<app::HeadlessSession> session;
    game::GameController* gc = nullptr;

    explicit Game(const std::string& script, headless::Options o = WithEffects())
        : session(Start(script, std::move(o))), gc(Controller(session->world())) {}
    eng::World& world() { return session->world(); }
    // Runs until frames 0 .. f - 1 have run.
    void To(long f) { session->Run(f - world().FramesRun()); }
    game::Shape& piece() {
        if (!gc->activeShape) throw std::runtime_error("no active piece");
        return *gc->activeShape;
    }
};

}  // namespace scenario
