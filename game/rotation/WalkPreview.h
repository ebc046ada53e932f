#pragma once
// Makes the cell-wise rotation readable on screen: a mark on the falling piece's reference cell
// (the one that walks) and a faint outline on the cell where the next rotation request would put
// it. While a request would be refused the mark is the crossed ring and there is no outline; the
// first refused request of a game says why in a short line.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/ui/Ui.h"
#include "game/core/PiecePrint.h"
#include "game/rotation/ActivePiece.h"

namespace game {

class Board;
class GameController;
class Shape;

class WalkPreview final : public eng::Component {
public:
    eng::Ref<eng::Entity> mark;  // a picture laid over the reference cell
    eng::Ref<eng::Entity> next;  // a picture on the reference cell's next place
    eng::Ref<eng::Entity> refusedMark;  // the mark while a request would be refused (crossed ring)
    eng::Ref<eng::Label> hint;   // the line that says why a request was refused
    std::string highUpText = "Walk starts below the top rows";
    std::string blockedText = "No room for the walk step here";
    float hintSeconds = 3;

    void OnStart() override;
    // After the frame's moves and steps, so the pictures show what the next press meets.
    void OnAfterFrame() override;

    // The grid cell where the next rotation request would put the active piece's reference
    // cell, or nullopt when there is no active piece or the request would be refused. It is the
    // main table's own step, tried and undone.
    static std::optional<eng::Vec2> NextReference(eng::World& world);
    // Whether a walk request now would be refused: a piece in play whose next step the guards,
    // the walls or the landed cells refuse (false with no piece in play). Same trial as above.
    static bool StepRefused(eng::World& world);
    static WalkRefusal Refusal(eng::World& world);

    // A walk request was refused: the first one of the game whose reason the player can act on
    // is explained in the hint line. Requests refused only by the lock right after a step are not.
    void NoteRefusedRequest();
    bool hintGiven() const { return hintGiven_; }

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

    eng::Routine ShowHint(std::string text);

    eng::Ref<GameController> gcontrol;
    Inputs placedFor_;
    bool placed_ = false;  // the pictures show placedFor_'s answer
    bool hintGiven_ = false;
};

}  // namespace game
