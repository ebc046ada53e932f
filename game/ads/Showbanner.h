#pragma once
#include "engine/core/Component.h"

namespace game {

// Asks the ad facade for a banner each time its scene starts.
class Showbanner : public eng::Component {
public:
    void OnStart() override;
};

}  // namespace game
