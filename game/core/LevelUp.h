#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/ui/Ui.h"

namespace game {

// A small label that announces a level-up and removes itself after three seconds.
class LevelUp final : public eng::Component {
public:
    eng::Ref<eng::Label> TMPLevelText;
    void OnCreate() override;
    void OnStart() override;
    void SetLevelUpText(int levelNumber);
    static std::string LevelUpText(int levelNumber);
};

}  // namespace game
