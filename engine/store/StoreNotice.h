#pragma once
// Tells the player, on the label of its object, when the store will not keep this run's values
// (no data folder, a store file that cannot be read, a write that fails in mid-run...). The label
// follows the store: it stays empty while the values are kept, and clears when a write succeeds again.
#include <cstddef>
#include <string>

#include "engine/core/Component.h"

namespace eng {

class StoreNotice : public Component {
public:
    std::string prefix = "Scores will not be kept: ";
    static constexpr float kSmallestFont = 20;

    void OnStart() override;
    void OnFrame() override;

private:
    void Show();
    std::size_t shownChanges_ = 0;
};

}  // namespace eng
