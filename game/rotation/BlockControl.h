#pragma once
#include "engine/core/Component.h"
#include "engine/core/Entity.h"

namespace eng {
class BoxCollider;
}

namespace game {

class Block;
class GameController;

// Starts rotation steps on trigger contact with objects marked "block2".
class BlockControl final : public eng::Component {
public:
    eng::Ref<eng::Entity> GamerControl;
    eng::Ref<GameController> gcontrol;

    void OnStart() override;
    void sahamove1();
    void sahamove2();
    void OnContactBegin(eng::BoxCollider& nesne) override;
    void OnContactStay(eng::BoxCollider& nesne) override;
    void OnContactEnd(eng::BoxCollider& nesne) override;

private:
    eng::Ref<eng::Entity> BlockFind;
    eng::Ref<Block> blockf;
};

}  // namespace game
