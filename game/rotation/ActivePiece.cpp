#include "game/rotation/ActivePiece.h"

#include "game/core/Board.h"
#include "game/core/Ghost.h"
#include "game/core/Shape.h"
#include "game/rotation/Block.h"
#include "game/rotation/RotationStep.h"

namespace game {
namespace {

// The active piece as the step interpreter sees it.
class ActivePiece : public rotation::StepTarget {
public:
    // A quiet piece writes no log line and asks for no redraw: a trial step must leave no trace.
    ActivePiece(eng::World& w, Shape& s, Board* b, int& ownStep, bool quiet)
        : world_(w), shape_(s), board_(b), ownStep_(ownStep), quiet_(quiet) {}

    eng::Entity* CellOf(rotation::Cell c) const {
        switch (c) {
            case rotation::Cell::Ref: return shape_.rtobj.get();
            case rotation::Cell::Rt1: return shape_.rt1obj.get();
            case rotation::Cell::Rt2: return shape_.rt2obj.get();
            case rotation::Cell::Rt3: return shape_.rt3obj.get();
            case rotation::Cell::Rt4: return shape_.rt4obj.get();
        }
        return nullptr;
    }
    Block* RefBlock() const {
        eng::Entity* r = shape_.rtobj.get();
        return r ? r->GetComponent<Block>() : nullptr;
    }
    std::string_view PieceName() const override { return shape_.entity().name(); }
    eng::Vec3 PiecePosition() const override { return shape_.entity().Position(); }
    bool PieceIsValid() const override { return board_ && board_->IsValidPosition(shape_); }
    bool HasCell(rotation::Cell c) const override { return CellOf(c) != nullptr; }
    eng::Vec3 CellPosition(rotation::Cell c) const override { return CellOf(c)->Position(); }
    float CellRotationZ(rotation::Cell c) const override { return CellOf(c)->Rotation(); }
    std::optional<std::string> CastRay(eng::Vec2 from, eng::Vec2 dir, float length) const override {
        eng::BoxCollider* hit = world_.physics().RayCast(from, dir, length);
        if (!hit) return std::nullopt;
        return hit->entity().name();
    }
    std::string_view Letter() const override {
        Block* b = RefBlock();
        return b ? std::string_view(b->activeblock) : std::string_view();
    }
    bool Top() const override { return shape_.top; }
    void MoveReference(eng::Vec3 to) override {
        if (eng::Entity* r = shape_.rtobj.get()) r->SetPosition(to);
        if (!quiet_) world_.RequestRedraw();
    }
    void CommitStep(int step, bool pieceStep, std::string_view next) override {
        if (pieceStep) shape_.currentposition = step;
        ownStep_ = step;
        if (Block* b = RefBlock()) {
            b->activeblock = "aa";
            b->activeblock1 = std::string(next);
        }
    }
    void Log(std::string line) override {
        if (!quiet_) world_.log().Write(std::move(line));
    }

private:
    eng::World& world_;
    Shape& shape_;
    Board* board_;
    int& ownStep_;
    bool quiet_;
};

// One step by the table. A kept step stays unless it leaves the piece invalid; a trial is always
// undone, whatever the rows did. Returns where the reference cell went, or nullopt when no step
// was made (or the one made was undone as invalid).
std::optional<eng::Vec3> TryActiveStep(eng::World& world, Shape& s, Board* board, const rotation::RotationTable& table,
                                       int& ownStep, bool keep) {
    if (s.entity().LossyScale() != 1.0f) return std::nullopt;
    eng::Entity* ref = s.rtobj.get();
    Block* refBlock = ref ? ref->GetComponent<Block>() : nullptr;
    if (!ref || !refBlock) return std::nullopt;

    // Put back as it was stored: a round trip through the world position of a turned piece
    // would not give the same floats back.
    const eng::Vec3 before = ref->localPosition();
    const std::string letter = refBlock->activeblock, next = refBlock->activeblock1;
    const int ownBefore = ownStep, pieceBefore = s.currentposition;
    // A trial moves the cell and back within the call: nothing to draw anew.
    std::optional<eng::World::RedrawHold> hold;
    if (!keep) hold.emplace(world);
    ActivePiece piece(world, s, board, ownStep, !keep);
    const rotation::StepOutcome outcome = rotation::TryStep(table, piece);
    const bool stepped = outcome == rotation::StepOutcome::Stepped && (!board || board->IsValidPosition(s));
    const eng::Vec3 landed = ref->Position();
    // A kept hold-at-top move stays as the rows made it; anything else not kept goes back.
    if (!keep || (outcome == rotation::StepOutcome::Stepped && !stepped)) {
        ref->SetLocalPosition(before);
        refBlock->activeblock = letter;
        refBlock->activeblock1 = next;
        ownStep = ownBefore;
        s.currentposition = pieceBefore;
    }
    if (!stepped) return std::nullopt;
    return landed;
}

}  // namespace

bool StepActivePiece(eng::World& world, Shape& s, Board* board, const rotation::RotationTable& table, int& ownStep, Ghost* ghost) {
    if (!TryActiveStep(world, s, board, table, ownStep, true)) return false;
    if (ghost) ghost->Reset();
    return true;
}

std::optional<eng::Vec3> PreviewActivePieceStep(eng::World& world, Shape& s, Board* board,
                                                const rotation::RotationTable& table) {
    // Every request (the rotate button, the key, the input button) waits for a piece whose
    // whole-piece rotation is off.
    if (s.canRotate) return std::nullopt;
    eng::Entity* ref = s.rtobj.get();
    Block* refBlock = ref ? ref->GetComponent<Block>() : nullptr;
    if (!refBlock) return std::nullopt;
    // Right after a step the letter is locked until the next fixed step; the next press comes
    // after that, with the letter that waits.
    const std::string letter = refBlock->activeblock;
    if (letter == "aa") refBlock->activeblock = refBlock->activeblock1;
    int scratch = 0;
    // Tried and undone: the picture does not change, so the moves ask for none.
    eng::World::RedrawHold hold(world);
    std::optional<eng::Vec3> landed = TryActiveStep(world, s, board, table, scratch, false);
    refBlock->activeblock = letter;
    return landed;
}

WalkRefusal WhyWalkRefused(eng::World& world, Shape& s, Board* board, const rotation::RotationTable& table) {
    if (PreviewActivePieceStep(world, s, board, table)) return WalkRefusal::None;
    if (s.canRotate || s.entity().LossyScale() != 1.0f || !s.rtobj) return WalkRefusal::NotReady;
    if (rotation::HeldBackHighUp(table, s.entity().name(), s.entity().Position())) return WalkRefusal::HighUp;
    return WalkRefusal::Blocked;
}

}  // namespace game
