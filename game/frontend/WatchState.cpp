#include "game/frontend/WatchState.h"

namespace game {

WatchState* WatchState::Of(const eng::World& world) { return world.Service<WatchState>(); }

bool Watching(const eng::World& world) {
    const WatchState* state = WatchState::Of(world);
    return state && state->watching;
}

}  // namespace game
