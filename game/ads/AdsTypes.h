#pragma once
#include "engine/core/TypeRegistry.h"

namespace game {

// Registers the ad facade, Showbanner, the three ad formats and the analytics component with
// their fields and the operations the facade and the buttons call by name.
void RegisterAdsTypes(eng::TypeRegistry& registry);

}  // namespace game
