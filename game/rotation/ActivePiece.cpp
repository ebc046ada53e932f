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
    ActivePiece(eng::World& w, Shape& s, Board* b, int& ownStep) : world_(w), shape_(s), board_(b), ownStep_(ownStep) {}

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
        world_.RequestRedraw();
    }
    void CommitStep(int step, bool pieceStep, std::string_view next) override {
        if (pieceStep) shape_.currentposition = step;
        ownStep_ = step;
        if (Block* b = RefBlock()) {
            b->activeblock = "aa";
            b->activeblock1 = std::string(next);
        }
    }
    void Log(std::string line) override { world_.log().Write(std::move(line)); }

private:
    eng::World& world_;
    Shape& shape_;
    Board* board_;
    int& ownStep_;
};

}  // namespace

bool StepActivePiece(eng::World& world, Shape& s, Board* board, const rotation::RotationTable& table, int& ownStep, Ghost* ghost) {
    if (s.entity().LossyScale() != 1.0f) return false;
    eng::Entity* ref = s.rtobj.get();
    Block* refBlock = ref ? ref->GetComponent<Block>() : nullptr;
    if (!ref || !refBlock) return false;

    const eng::Vec3 before = ref->Position();
    const std::string letter = refBlock->activeblock, next = refBlock->activeblock1;
    const int ownBefore = ownStep, pieceBefore = s.currentposition;
    ActivePiece piece(world, s, board, ownStep);
    const rotation::StepOutcome outcome = rotation::TryStep(table, piece);
    if (outcome == rotation::StepOutcome::HeldAtTop) return false;
    if (outcome != rotation::StepOutcome::Stepped) return false;
    if (board && !board->IsValidPosition(s)) {
        ref->SetPosition(before);
        refBlock->activeblock = letter;
        refBlock->activeblock1 = next;
        ownStep = ownBefore;
        s.currentposition = pieceBefore;
        return false;
    }
    if (ghost) ghost->Reset();
    return true;
}

}  // namespace game
