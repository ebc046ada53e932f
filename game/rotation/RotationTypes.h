#pragma once
#include "engine/core/TypeRegistry.h"

namespace game {

// Registers the cell-wise rotation's components (the full and the reduced rotation cell, the
// walk preview, the contact-driven steps) with their scene fields and operations.
void RegisterRotationTypes(eng::TypeRegistry& registry);

}  // namespace game
