#pragma once
// Tells the player, on the label of its object, when the store will not keep this run's values
// (no data folder, a store file that cannot be read...). The label stays empty while they are kept.
#include <string>

#include "engine/core/Component.h"

namespace eng {

class StoreNotice : public Component {
public:
    std::string prefix = "Scores will not be kept: ";
    static constexpr float kSmallestFont = 20;

    void OnStart() override;
};

}  // namespace eng
