#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Math.h"
#include "engine/input/CachedButton.h"
#include "game/core/PiecePrint.h"

namespace eng {
struct SpriteAsset;
}

namespace game {

class Shape;
class Board;
class GameController;

// A translucent copy of the active piece at the place where it would come to rest.
class Ghost final : public eng::Component {
public:
    eng::Color color{1, 1, 1, 0.2f};
    // Drawn for each of the copy's cells instead of the piece's own picture, when set.
    const eng::SpriteAsset* cellSprite = nullptr;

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
    // What the copy was last placed for: the piece where it was and the board as it was. While
    // both still hold, the copy already rests in the right place.
    PiecePrint placedFor_;
    eng::Ref<Board> placedOn_;
    std::uint64_t boardRevision_ = 0;
    bool hitBottom_ = false;
    bool shown_ = true;
    eng::CachedButton rotate_{"Rotate"};
};

}  // namespace game
