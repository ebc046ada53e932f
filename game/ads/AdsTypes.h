#pragma once
#include "engine/core/TypeRegistry.h"

namespace game {

// Registers the ad facade AdsControl and Showbanner with their fields and button operations.
void RegisterAdsTypes(eng::TypeRegistry& registry);

}  // namespace game
