#pragma once
#include "engine/core/TypeRegistry.h"

namespace game {

// Registers the menu, sound, settings, lesson and presentation components with their scene
// fields and button operations.
void RegisterFrontendTypes(eng::TypeRegistry& registry);

}  // namespace game
