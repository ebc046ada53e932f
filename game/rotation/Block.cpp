#include "game/rotation/Block.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/core/World.h"
#include "game/core/Board.h"
#include "game/core/GameController.h"
#include "game/core/Ghost.h"
#include "game/core/PiecePrint.h"
#include "game/core/Shape.h"
#include "game/frontend/SoundManager.h"
#include "game/rotation/ActivePiece.h"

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

// Every Block's fixed step asks the same questions about the active piece: whether the board
// takes it where it is, which Block its reference cell carries, which body a cell has. On a board
// of fifty landed pieces that is fifty-odd identical answers per step, so the first Block of a
// step works them out and the others reuse them. Answers belong to one fixed step of one board and
// piece: the grid changes only in landings and row clears, which run in frame callbacks and
// routines, never inside a fixed step. The validity is reused only while the piece's print is
// unchanged, and components are kept by handle, so one destroyed meanwhile is looked up again.
class StepAnswers {
public:
    // The answers for this fixed step; outside one, a fresh set that keeps nothing.
    static StepAnswers& For(eng::World& w, Board* b, Shape& s) {
        static StepAnswers kept;
        static StepAnswers scratch;
        if (!w.InFixedStep()) {
            scratch = StepAnswers{};
            return scratch;
        }
        const double step = w.TimeExact();
        if (kept.step_ != step || kept.board_.get() != b || kept.shape_.get() != &s) {
            kept = StepAnswers{};
            kept.step_ = step;
            kept.board_ = b;
            kept.shape_ = &s;
        }
        return kept;
    }

    bool Valid(const Board& b, const Shape& s) {
        // Nothing anywhere moved since the last answer: the answer stands without a look.
        const std::uint64_t arrangement = s.world().ArrangementCount();
        if (validAt_ && *validAt_ == arrangement) return valid_;
        validAt_ = arrangement;
        if (print_.Matches(s)) return valid_;
        valid_ = b.IsValidPosition(s);
        print_.Take(s);
        return valid_;
    }

    Block* BlockOf(eng::Entity& cell) { return Kept(cell, refCell_, refBlock_); }
    eng::Body* BodyOf(eng::Entity& e) { return Kept(e, bodyOwner_, body_); }

    // World::FindByTag("block1"). Inside a fixed step only Block steps retag cells (and they call
    // TagsChanged), and nothing is created or switched on; a cell destroyed meanwhile empties the
    // handle. So the first one found stays the first while it lives with that tag.
    eng::Entity* FirstBlock1(eng::World& w) {
        if (eng::Entity* e = firstBlock1_.get(); e && e->tag() == "block1" && e->ActiveInHierarchy()) return e;
        eng::Entity* e = w.FindByTag("block1");
        firstBlock1_ = e;
        return e;
    }
    void TagsChanged() { firstBlock1_.reset(); }

private:
    // The first component of type T on `e`, as GetComponent finds it: components are only ever
    // appended, so the one found stays the first while it lives.
    template <class T>
    static T* Kept(eng::Entity& e, eng::Ref<eng::Entity>& owner, eng::Ref<T>& found) {
        if (owner.get() == &e)
            if (T* c = found.get()) return c;
        T* c = e.GetComponent<T>();
        owner = &e;
        found = c;
        return c;
    }

    double step_ = -1;  // the fixed step's game time
    eng::Ref<Board> board_;
    eng::Ref<Shape> shape_;
    PiecePrint print_;
    bool valid_ = false;
    std::optional<std::uint64_t> validAt_;  // the world's arrangement count at the last answer
    eng::Ref<eng::Entity> refCell_;
    eng::Ref<Block> refBlock_;
    eng::Ref<eng::Entity> bodyOwner_;
    eng::Ref<eng::Body> body_;
    eng::Ref<eng::Entity> firstBlock1_;
};

}  // namespace

void Block::LoadTables(const std::filesystem::path& root) {
    // Once per folder: the tables are the same for every world of the run, and references to
    // their rows stay good.
    static std::filesystem::path loadedFrom;
    if (MainSlot() && loadedFrom == root) return;
    loadedFrom = root;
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

void Block::OnStart() {
    // Each piece keeps the letters of its own template: copying the active piece's letters here
    // would hand every queued piece another kind's state.
    FindCollaborators();
}

void Block::OnFixedStep() {
    Shape* s = Active();
    if (!s) return;
    CopyCells(*s);
    StepAnswers& answers = StepAnswers::For(world(), gameBoard.get(), *s);
    eng::Entity* ref = rtobj.get();
    Block* refBlock = ref ? answers.BlockOf(*ref) : nullptr;
    if (refBlock) currentpositions = refBlock->currentpositions;

    // Net effect of naming and tagging: the reference cell is "rt" (tagged "rt" by its own
    // Block), every other cell with a Block is "blocks", tagged "block1". After a piece's first
    // step they all hold already, and the comparisons cost less than the renames.
    using namespace std::string_view_literals;
    eng::Entity& self = entity();
    if (&self == ref) {
        if (self.name() != "rt"sv) self.SetName("rt");
        if (self.tag() != "rt"sv) {
            self.SetTag("rt");
            answers.TagsChanged();
        }
    } else {
        if (self.name() != "blocks"sv) self.SetName("blocks");
        if (self.tag() != "block1"sv) {
            self.SetTag("block1");
            answers.TagsChanged();
        }
        if (ref && ref->name() != "rt"sv) ref->SetName("rt");
    }
    // A body switched on or off changes what the rotation's rays meet: the board says so.
    const auto simulate = [this](eng::Body* body, bool on) {
        if (!body || body->simulated == on) return;
        body->simulated = on;
        if (Board* b = gameBoard.get()) b->NoteRaysChanged();
    };
    if (self.tag() == "block1"sv) {
        rtobjrb = answers.FirstBlock1(world());
        if (eng::Entity* e = rtobjrb.get()) simulate(answers.BodyOf(*e), true);
    }
    if (self.tag() == "rt"sv && ref) simulate(answers.BodyOf(*ref), false);

    if (Board* b = gameBoard.get(); b && !answers.Valid(*b, *s)) s->canRotate = false;
    const eng::Vec3 p = s->entity().Position();
    if (p.y >= 19 || p.x < 0) s->canRotate = false;

    const eng::Input& in = world().input();
    if (!s->canRotate && (in.KeyHeld(eng::Key::N) || in.ButtonPressed("ToggleRotation"))) {
        answers.TagsChanged();  // a step may remove the ghost piece, whose cells carry the tag
        shapemove();
        return;
    }
    activeblock = activeblock1;
}

bool Block::shapemove() { return StepBy(MainTable(), currentpositions); }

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
