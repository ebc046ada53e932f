#pragma once
#include "engine/core/TypeRegistry.h"

namespace game {

// Registers TouchController and JoyButton with their scene fields.
void RegisterInputTypes(eng::TypeRegistry& registry);

}  // namespace game
