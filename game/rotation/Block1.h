#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Math.h"
#include "game/rotation/RotationCell.h"

namespace game {

class GameController;
class Ghost;
class Board;
class Shape;

// The reduced twin of Block: nine kinds, a bound of 21 rows, rays only in ShapeJ's first row,
// and the piece's top flag freezing ShapeJ. It keeps no rotation state of its own: the letters
// and the lock live on the Block of the active piece's reference cell.
class Block1 final : public RotationCell {
public:
    eng::Ref<eng::Entity> parent;
    std::string activeblock1;
    std::string activeblock;
    int currentpositions = 1;
    bool top = false;

    void OnStart() override;
    void OnFixedStep() override;
    bool shapemove();
};

}  // namespace game
