#pragma once
// Makes the cell-wise rotation readable on screen: a mark on the falling piece's reference cell
// (the one that walks) and a faint outline on the cell where the next rotation request would put
// it, hidden when that request would be refused.
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Math.h"

namespace game {

class GameController;

class WalkPreview : public eng::Component {
public:
    eng::Ref<eng::Entity> mark;  // a picture laid over the reference cell
    eng::Ref<eng::Entity> next;  // a picture on the reference cell's next place

    void OnStart() override;
    // After the frame's moves and steps, so the pictures show what the next press meets.
    void OnAfterFrame() override;

    // The grid cell where the next rotation request would put the active piece's reference
    // cell, or nullopt when there is no active piece or the request would be refused. It is the
    // main table's own step, tried and undone.
    static std::optional<eng::Vec2> NextReference(eng::World& world);

private:
    eng::Ref<GameController> gcontrol;
};

}  // namespace game
