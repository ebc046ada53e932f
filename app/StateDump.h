#pragma once
#include <nlohmann/json.hpp>

#include "engine/core/World.h"

namespace app {
// The state dump of a run: one JSON object, keys as the headless documentation lists them.
nlohmann::json StateDump(eng::World& world);
}  // namespace app
