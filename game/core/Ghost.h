#pragma once
#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Math.h"

namespace game {

class Shape;
class Board;
class GameController;

// A translucent copy of the active piece at the place where it would come to rest.
class Ghost : public eng::Component {
public:
    eng::Color color{1, 1, 1, 0.2f};

    void OnStart() override;
    void OnFrame() override;
    void DrawGhost(Shape* originalShape, Board* gameBoard);
    void Reset();
    Shape* copy() const { return ghostShape_.get(); }
    // The player may switch the ghost off in the settings: the copy is still made and placed as
    // always (the rotation finds it by name), it is only not drawn.
    bool shown() const { return shown_; }

private:
    // Puts the copy (made if there is none) where the piece would come to rest; null when no
    // copy can be made.
    Shape* PlaceCopy(Shape& originalShape, Board& gameBoard);

    eng::Ref<eng::Entity> GamerControl;
    eng::Ref<GameController> gcontrol;
    eng::Ref<Shape> ghostShape_;
    bool hitBottom_ = false;
    bool shown_ = true;
};

}  // namespace game
