#pragma once
#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Math.h"

namespace game {

class GameController;

// The root of a piece; every direct child of its entity is one cell.
class Shape final : public eng::Component {
public:
    eng::Ref<eng::Entity> shapeobj;
    eng::Ref<eng::Entity> rtobj;  // the reference cell: the one a rotation step moves
    eng::Ref<eng::Entity> rt1obj, rt2obj, rt3obj, rt4obj;  // the anchor cells
    bool canRotate = true;
    int currentposition = 0;
    eng::Vec3 queueOffset;
    float movementSpeed = 3;
    bool top = false;

    void OnStart() override;
    void Move(eng::Vec3 moveDirection);
    void Move1(eng::Vec3 moveDirection) { Move(moveDirection); }
    void MoveLeft() { Move({-1, 0, 0}); }
    void MoveRight() { Move({1, 0, 0}); }
    void MoveUp() { Move({0, 1, 0}); }
    void MoveDown() { Move({0, -1, 0}); }
    void MoveDownSpeed() { Move1({0, -1, 0}); }
    void cannotroute() { canRotate = false; }
    void RotateRight();
    void RotateLeft();
    void RotateClockwise(bool rotateClockwise);

    // The cells: the live direct children of the piece's entity.
    const std::vector<eng::Entity*>& Cells() const { return entity().children(); }

private:
    eng::Ref<eng::Entity> GamerControl;
    eng::Ref<GameController> gcontrol;
};

}  // namespace game
