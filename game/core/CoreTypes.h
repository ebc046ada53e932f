#pragma once
#include "engine/core/TypeRegistry.h"

namespace game {

// Registers the game core's components (controller, board, pieces, spawner, score, ghost, hold
// and their effects) with their scene fields and button operations.
void RegisterCoreTypes(eng::TypeRegistry& registry);

}  // namespace game
