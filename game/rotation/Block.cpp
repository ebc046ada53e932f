#include "game/rotation/Block.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/World.h"
#include "engine/physics2d/Physics2D.h"
#include "game/core/Board.h"
#include "game/core/GameController.h"
#include "game/core/Ghost.h"
#include "game/core/PiecePrint.h"
#include "game/core/Shape.h"
#include "game/rotation/ActivePiece.h"
#include "game/rotation/CellSteps.h"
#include "game/rotation/RotationTables.h"

namespace game {

namespace {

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

    // World::FindByTag("block1"), looked up again only once something that can change what a
    // search finds has happened (a retag, a cell switched off, created or destroyed).
    eng::Entity* FirstBlock1(eng::World& w) {
        const std::uint64_t lookups = w.LookupCount();
        if (firstAt_ == lookups) return firstBlock1_.get();
        eng::Entity* e = w.FindByTag("block1");
        firstBlock1_ = e;
        firstAt_ = lookups;
        return e;
    }
    void TagsChanged() { firstAt_.reset(); }

    // Whether `cell`'s body was already switched on in this step. Only Blocks switch bodies, and
    // a body switched off forgets the note; a component added to the cell is another lookup.
    bool SwitchedOn(const eng::Entity& cell, const eng::World& w) const { return onCell_ == &cell && onAt_ == w.LookupCount(); }
    void NoteSwitchedOn(const eng::Entity& cell, const eng::World& w) {
        onCell_ = &cell;
        onAt_ = w.LookupCount();
    }
    void NoteSwitchedOff() { onCell_ = nullptr; }

    // The rotation key, held or pressed: input changes only between fixed steps.
    bool RotationAsked(const eng::Input& in) {
        if (!asked_) asked_ = in.KeyHeld(eng::Key::N) || in.ButtonPressed("ToggleRotation");
        return *asked_;
    }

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
    std::optional<std::uint64_t> firstAt_;  // the world's lookup count when it was found
    const eng::Entity* onCell_ = nullptr;   // only compared, never followed
    std::uint64_t onAt_ = 0;
    std::optional<bool> asked_;
};

// State letters are a few characters: compared in place, which costs less than a library call.
bool SameLetters(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// `to` takes `from`'s letters when they differ. The copy is rare (a step changed the letter) and
// kept out of line, so that the quiet step, run by every piece at every fixed step, stays a leaf
// that saves no registers.
[[gnu::noinline]] void CopyLetters(std::string& to, const std::string& from) { to = from; }
void CatchUpLetters(std::string& to, const std::string& from) {
    if (!SameLetters(to, from)) CopyLetters(to, from);
}

}  // namespace

void Block::OnStart() {
    // Each piece keeps the letters of its own template: copying the active piece's letters here
    // would hand every queued piece another kind's state.
    FindCollaborators();
}

inline void Block::OnFixedStep() {
    eng::World& w = world();
    if (!QuietStep(w)) FullStep(w);
}

void Block::FullStep(eng::World& w) {
    CellSteps* steps = w.Service<CellSteps>();
    if (steps) ++steps->fullSteps;
    Shape* s = Active();
    if (!s) return;
    CopyCells(*s);
    StepAnswers& answers = StepAnswers::For(w, gameBoard.get(), *s);
    eng::Entity* ref = rtobj.get();
    Block* refBlock = ref ? answers.BlockOf(*ref) : nullptr;
    if (refBlock) currentpositions = refBlock->currentpositions;

    // Net effect of naming and tagging: the reference cell is "rt" (tagged "rt" by its own
    // Block), every other cell with a Block is "blocks", tagged "block1". After a piece's first
    // step they all hold already; while nothing anywhere was renamed or retagged since this Block
    // made them hold for the same reference cell, they still do, and not even a look is needed.
    using namespace std::string_view_literals;
    eng::Entity& self = entity();
    const bool isRef = &self == ref;
    if (labelsAt_ != w.LookupCount() || labelsRef_ != ref) {
        if (isRef) {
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
        labelsAt_ = w.LookupCount();
        labelsRef_ = ref;
    }
    // A body switched on or off changes what the rotation's rays meet: the board says so.
    const auto simulate = [this](eng::Body* body, bool on) {
        if (!body || body->simulated == on) return body;
        body->simulated = on;
        if (Board* b = gameBoard.get()) b->NoteRaysChanged();
        return body;
    };
    // Tagged as above: the reference cell "rt", every other one "block1".
    eng::Body* onBody = nullptr;
    eng::Body* offBody = nullptr;
    if (!isRef) {
        eng::Entity* first = answers.FirstBlock1(w);
        rtobjrb = first;
        if (first && !answers.SwitchedOn(*first, w)) {
            onBody = simulate(answers.BodyOf(*first), true);
            answers.NoteSwitchedOn(*first, w);
        } else if (first) {
            onBody = answers.BodyOf(*first);
        }
    } else {
        offBody = simulate(answers.BodyOf(self), false);
        answers.NoteSwitchedOff();
    }

    // Nothing but these checks clears the flag, and nothing sets it again: once clear, there is
    // nothing to look at.
    if (s->canRotate) {
        if (Board* b = gameBoard.get(); b && !answers.Valid(*b, *s)) s->canRotate = false;
        const eng::Vec3 p = s->entity().Position();
        if (p.y >= 19 || p.x < 0) s->canRotate = false;
    }

    if (!s->canRotate && answers.RotationAsked(w.input())) {
        answers.TagsChanged();  // a step may remove the ghost piece, whose cells carry the tag
        shapemove();
        return;
    }
    CatchUpLetters(activeblock, activeblock1);
    Remember(w, *s, refBlock, onBody, offBody);
    // Told to take no shortcut: nothing is kept for the quiet step to match.
    if (steps && steps->alwaysFull) seen_.lookups = ~std::uint64_t{0};
}

bool Block::QuietStep(eng::World& w) {
    const Seen& q = seen_;
    if (q.lookups != w.LookupCount() || !gcontrol.SameHandle(q.controllerHandle)) return false;
    // Nothing destroyed since: the pointers below still name what they named.
    if (!q.controller->activeShape.SameHandle(q.shapeHandle)) return false;
    Shape& s = *q.shape;
    // While the piece may turn, the checks that could stop it read where things are and the board.
    if (s.canRotate != q.canRotate || (s.canRotate && q.arrangement != w.ArrangementCount())) return false;
    if (!gameBoard.SameHandle(q.boardHandle) || (q.board && q.board->revision() != q.boardRevision)) return false;
    if ((q.onBody && !q.onBody->simulated) || (q.offBody && q.offBody->simulated)) return false;
    // A piece that cannot turn would be stepped on the rotation key. "Not pressed" was the answer
    // last time (or the flag said so then and still does), and no press came since.
    const eng::Input& in = w.input();
    if (!s.canRotate && (in.KeyHeld(eng::Key::N) || in.PressCount() != q.presses || w.InFixedStep() != q.inFixedStep)) return false;
    CopyCells(s);
    if (!rtobj.SameHandle(q.refHandle)) return false;
    if (q.refBlock) currentpositions = q.refBlock->currentpositions;
    CatchUpLetters(activeblock, activeblock1);
    return true;
}

void Block::Remember(eng::World& w, Shape& s, Block* refBlock, eng::Body* onBody, eng::Body* offBody) {
    Seen& q = seen_;
    q.lookups = w.LookupCount();
    q.arrangement = w.ArrangementCount();
    q.board = gameBoard.get();
    q.boardRevision = q.board ? q.board->revision() : 0;
    q.presses = w.input().PressCount();
    q.inFixedStep = w.InFixedStep();
    q.canRotate = s.canRotate;
    q.controllerHandle = gcontrol;
    q.controller = gcontrol.get();
    q.shapeHandle = q.controller->activeShape;
    q.shape = q.shapeHandle.get();
    if (q.shape != &s) q.lookups = ~std::uint64_t{0};  // the piece was put aside meanwhile: nothing kept
    q.refHandle = rtobj;
    q.boardHandle = gameBoard;
    q.refBlock = refBlock;
    q.onBody = onBody;
    q.offBody = offBody;
}

bool Block::shapemove() { return StepBy(RotationTables::Main(world()), currentpositions); }

}  // namespace game

template std::size_t eng::detail::RunEach<game::Block, eng::kPhaseFixed>(std::vector<eng::Component*>&, std::size_t, std::size_t);
