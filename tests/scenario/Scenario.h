#pragma once
// Runs the real game headless, in this process, from a short input script: what most game tests
// use. The store folder is a fresh temporary one unless the options name one.
#include <memory>
#include <string>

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

}  // namespace scenario
