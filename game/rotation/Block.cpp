#include "game/rotation/Block.h"

#include <memory>

#include "engine/core/World.h"
#include "game/core/Board.h"
#include "game/core/GameController.h"
#include "game/core/Ghost.h"
#include "game/core/Shape.h"
#include "game/frontend/SoundManager.h"
#include "game/rotation/RotationStep.h"

namespace game {

namespace {

std::unique_ptr<rotation::RotationTable>& MainSlot() {
    static std::unique_ptr<rotation::RotationTable> t;
    return t;
}
std::unique_ptr<rotation::RotationTable>& ReducedSlot() {
    static std::unique_ptr<rotation::RotationTable> t;
    return t;
}

}  // namespace

void Block::LoadTables(const std::filesystem::path& root) {
    try {
        MainSlot() = std::make_unique<rotation::RotationTable>(rotation::LoadRotationTableFile(root / "rotation" / "block.json"));
        ReducedSlot() = std::make_unique<rotation::RotationTable>(rotation::LoadRotationTableFile(root / "rotation" / "block1.json"));
    } catch (const rotation::TableError& e) {
        throw eng::DataError(e.what());
    }
}

const rotation::RotationTable& Block::MainTable() {
    static const rotation::RotationTable empty;
    return MainSlot() ? *MainSlot() : empty;
}

const rotation::RotationTable& Block::ReducedTable() {
    static const rotation::RotationTable empty;
    return ReducedSlot() ? *ReducedSlot() : empty;
}

Shape* Block::Active() const { return gcontrol ? gcontrol->activeShape.get() : nullptr; }

void Block::RefreshCells() {
    Shape* s = Active();
    if (!s) return;
    rtobj = s->rtobj;
    rt1obj = s->rt1obj;
    rt2obj = s->rt2obj;
    rt3obj = s->rt3obj;
    rt4obj = s->rt4obj;
}

void Block::OnStart() {
    eng::World& w = world();
    ghost = w.FindComponent<Ghost>();
    GamerControl = w.FindByTag("GameController");
    if (GamerControl) gcontrol = GamerControl->GetComponent<GameController>();
    RefreshCells();
    if (Active() && rtobj) rtobj->SetTag("block1");
    // Each piece keeps the letters of its own template: copying the active piece's letters here
    // would hand every queued piece another kind's state.
    ghostShape = w.FindByName("GhostShape");
    gameBoard = w.FindComponent<Board>();
}

void Block::OnFixedStep() {
    Shape* s = Active();
    if (!s) return;
    RefreshCells();
    eng::Entity* ref = rtobj.get();
    Block* refBlock = ref ? ref->GetComponent<Block>() : nullptr;
    if (refBlock) currentpositions = refBlock->currentpositions;

    // Net effect of naming and tagging: the reference cell is "rt" (tagged "rt" by its own
    // Block), every other cell with a Block is "blocks", tagged "block1".
    eng::Entity& self = entity();
    if (&self == ref) {
        self.SetName("rt");
        self.SetTag("rt");
    } else {
        self.SetName("blocks");
        self.SetTag("block1");
        if (ref) ref->SetName("rt");
    }
    if (self.tag() == "block1") {
        rtobjrb = world().FindByTag("block1");
        if (eng::Entity* e = rtobjrb.get())
            if (auto* body = e->GetComponent<eng::Body>()) body->simulated = true;
    }
    if (self.tag() == "rt" && ref)
        if (auto* body = ref->GetComponent<eng::Body>()) body->simulated = false;

    if (gameBoard && !gameBoard->IsValidPosition(*s)) s->canRotate = false;
    const eng::Vec3 p = s->entity().Position();
    if (p.y >= 19 || p.x < 0) s->canRotate = false;

    const eng::Input& in = world().input();
    if (!s->canRotate && (in.KeyHeld(eng::Key::N) || in.ButtonPressed("ToggleRotation"))) {
        shapemove();
        return;
    }
    activeblock = activeblock1;
}

namespace {

// The active piece as the step interpreter sees it.
class ActivePiece : public rotation::StepTarget {
public:
    ActivePiece(eng::World& w, Shape& s, Board* b, Block& self)
        : world_(w), shape_(s), board_(b), self_(self) {}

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
        self_.currentpositions = step;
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
    Block& self_;
};

}  // namespace

bool Block::shapemove() {
    if (!gcontrol) {
        GamerControl = world().FindByTag("GameController");
        if (GamerControl) gcontrol = GamerControl->GetComponent<GameController>();
    }
    if (!gameBoard) gameBoard = world().FindComponent<Board>();
    Shape* s = Active();
    if (!s) return false;
    // Read the cells from the active piece now: after a hold swap the ones from the last fixed
    // step belong to the piece put aside.
    RefreshCells();
    // A piece still growing in has the wrong scale for every destination.
    if (s->entity().LossyScale() != 1.0f) return false;
    eng::Entity* ref = s->rtobj.get();
    Block* refBlock = ref ? ref->GetComponent<Block>() : nullptr;
    if (!ref || !refBlock) return false;

    const eng::Vec3 before = ref->Position();
    const std::string letter = refBlock->activeblock, next = refBlock->activeblock1;
    const int ownStep = currentpositions, pieceStep = s->currentposition;
    ActivePiece piece(world(), *s, gameBoard.get(), *this);
    const rotation::StepOutcome outcome = rotation::TryStep(MainTable(), piece);
    if (outcome != rotation::StepOutcome::Stepped) return false;
    if (gameBoard && !gameBoard->IsValidPosition(*s)) {
        // A step may not leave the piece overlapping landed cells or outside the board: undo it
        // as every refused move is undone.
        ref->SetPosition(before);
        refBlock->activeblock = letter;
        refBlock->activeblock1 = next;
        currentpositions = ownStep;
        s->currentposition = pieceStep;
        return false;
    }
    // Whatever started the step, the ghost shows the new outline.
    if (ghost) ghost->Reset();
    return true;
}

void Block::turnmove() {
    RefreshCells();
    if (rtobj && rt3obj) {
        const eng::Vec3 p = rt3obj->Position();
        rtobj->SetPosition({p.x + 1, p.y, p.z});
    }
    if (ghost) ghost->Reset();
}

void BlockControl::OnStart() {
    GamerControl = world().FindByTag("GameController");
    if (GamerControl) gcontrol = GamerControl->GetComponent<GameController>();
    blockf = GetComponent<Block>();
}

void BlockControl::sahamove1() {
    if (Block* b = GetComponent<Block>()) b->shapemove();
}

void BlockControl::sahamove2() { sahamove1(); }

void BlockControl::OnContactBegin(eng::BoxCollider& nesne) {
    eng::Entity* p = nesne.entity().parent();
    if (!p || p->tag() != "block2") return;
    sahamove1();
    world().log().Write("degdi");
}

void BlockControl::OnContactStay(eng::BoxCollider& nesne) {
    eng::Entity* p = nesne.entity().parent();
    if (!p || p->tag() != "block2") return;
    sahamove1();
    world().log().Write("degiyor");
}

void BlockControl::OnContactEnd(eng::BoxCollider& nesne) {
    eng::Entity* p = nesne.entity().parent();
    if (!p || p->name() != "block2") return;
    sahamove2();
    world().log().Write("cikti");
}

}  // namespace game
