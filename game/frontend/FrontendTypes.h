#pragma once
#include "engine/core/TypeRegistry.h"

namespace game {

// Registers SoundManager and IconToggle with their scene fields and button operations.
void RegisterFrontendTypes(eng::TypeRegistry& registry);

}  // namespace game
