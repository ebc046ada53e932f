#pragma once
// Makes the cell-wise rotation readable on screen: a mark on the falling piece's reference cell
// (the one that walks) and a faint outline on the cell where the next rotation request would put
// it, hidden when that request would be refused.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Math.h"
#include "game/core/PiecePrint.h"

namespace game {

class Board;
class GameController;
class Shape;

class WalkPreview final : public eng::Component {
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
    // Everything a trial step reads: the piece's cells, its state letters and flags, and the
    // board (landed cells and what the rays meet). The pictures stay right while it holds.
    struct Inputs {
        PiecePrint piece;
        eng::Ref<Board> board;
        eng::Ref<eng::Entity> ref;
        std::uint64_t boardRevision = 0;
        std::string letter, next;
        bool canRotate = false, top = false;
        bool Match(const Shape& s, Board* b) const;
        void Take(const Shape& s, Board* b);
    };

    eng::Ref<GameController> gcontrol;
    Inputs placedFor_;
    bool placed_ = false;  // the pictures show placedFor_'s answer
};

}  // namespace game
