#include "game/rotation/WalkPreview.h"

#include "engine/core/World.h"
#include "game/core/Board.h"
#include "game/core/GameController.h"
#include "game/core/Shape.h"
#include "game/core/Vectorf.h"
#include "game/rotation/ActivePiece.h"
#include "game/rotation/Block.h"
#include "game/rotation/RotationTables.h"

namespace game {
namespace {

GameController* ControllerOf(eng::World& w) {
    eng::Entity* e = w.FindByTag("GameController");
    return e ? e->GetComponent<GameController>() : nullptr;
}

// In front of the piece's own cells: the camera looks from negative z.
constexpr float kInFront = -0.5f;

// Without a position the picture is hidden. A redraw is requested only when something changes, so
// a picture at rest asks for none.
void Show(eng::World& w, eng::Entity* picture, std::optional<eng::Vec3> at, float scale) {
    if (!picture) return;
    const bool shown = at.has_value();
    if (picture->activeSelf() != shown) {
        picture->SetActive(shown);
        w.RequestRedraw();
    }
    if (!shown) return;
    const eng::Vec3 p{at->x, at->y, at->z + kInFront};
    const eng::Vec3 was = picture->Position();
    if (was.x != p.x || was.y != p.y || was.z != p.z || picture->localScale() != scale) {
        picture->SetPosition(p);
        picture->SetLocalScale(scale);
        w.RequestRedraw();
    }
}

}  // namespace

void WalkPreview::OnStart() { gcontrol = ControllerOf(world()); }

// Compares what Take stores, and the two must stay in step: a value missing from either would
// leave old pictures standing. A reference cell without a Block does not match, so its trial is
// made afresh.
bool WalkPreview::Inputs::Match(const Shape& s, Board* b) const {
    const Block* refBlock = s.rtobj ? s.rtobj->GetComponent<Block>() : nullptr;
    return refBlock && board.get() == b && ref.get() == s.rtobj.get() && (!b || b->revision() == boardRevision) && s.canRotate == canRotate &&
           s.top == top && refBlock->activeblock == letter && refBlock->activeblock1 == next && piece.Matches(s);
}

void WalkPreview::Inputs::Take(const Shape& s, Board* b) {
    const Block* refBlock = s.rtobj ? s.rtobj->GetComponent<Block>() : nullptr;
    piece.Take(s);
    board = b;
    ref = s.rtobj;
    boardRevision = b ? b->revision() : 0;
    canRotate = s.canRotate;
    top = s.top;
    letter = refBlock ? refBlock->activeblock : std::string();
    next = refBlock ? refBlock->activeblock1 : std::string();
}

void WalkPreview::OnAfterFrame() {
    if (!gcontrol) gcontrol = ControllerOf(world());
    Shape* s = gcontrol ? gcontrol->activeShape.get() : nullptr;
    eng::Entity* ref = s && !gcontrol->gameOver() ? s->rtobj.get() : nullptr;
    std::optional<eng::Vec3> onRef, onNext;
    if (ref) {
        // The trial step is the costly part: made again only when something it reads changed.
        Board* board = gcontrol->board();
        if (placed_ && placedFor_.Match(*s, board)) return;
        onRef = ref->Position();
        onNext = PreviewActivePieceStep(world(), *s, board, RotationTables::Main(world()));
        placedFor_.Take(*s, board);
    }
    placed_ = ref != nullptr;
    // The plain ring says "a press walks"; the crossed one (where the scene has it) "a press is
    // refused now".
    const bool refused = onRef && !onNext && refusedMark;
    const float scale = ref ? s->entity().LossyScale() : 1.0f;
    Show(world(), mark.get(), refused ? std::nullopt : onRef, scale);
    Show(world(), refusedMark.get(), refused ? onRef : std::nullopt, scale);
    Show(world(), next.get(), onNext, 1.0f);
}

WalkRefusal WalkPreview::Refusal(eng::World& w) {
    GameController* gc = ControllerOf(w);
    Shape* s = gc && !gc->gameOver() ? gc->activeShape.get() : nullptr;
    if (!s) return WalkRefusal::NotReady;
    return WhyWalkRefused(w, *s, gc->board(), RotationTables::Main(w));
}

bool WalkPreview::StepRefused(eng::World& w) {
    GameController* gc = ControllerOf(w);
    if (!gc || gc->gameOver() || !gc->activeShape) return false;
    return Refusal(w) != WalkRefusal::None;
}

void WalkPreview::NoteRefusedRequest() {
    if (hintGiven_ || !hint) return;
    const WalkRefusal why = Refusal(world());
    // A piece growing in stands in the rows where pieces appear.
    if (why == WalkRefusal::None) return;
    hintGiven_ = true;
    StartRoutine(ShowHint(why == WalkRefusal::Blocked ? blockedText : highUpText));
}

eng::Routine WalkPreview::ShowHint(std::string text) {
    hint->text = std::move(text);
    hint->entity().SetActive(true);
    world().RequestRedraw();
    co_await eng::WaitSeconds{hintSeconds};
    if (hint) hint->entity().SetActive(false);
    world().RequestRedraw();
}

std::optional<eng::Vec2> WalkPreview::NextReference(eng::World& w) {
    GameController* gc = ControllerOf(w);
    Shape* s = gc ? gc->activeShape.get() : nullptr;
    if (!s) return std::nullopt;
    const std::optional<eng::Vec3> at = PreviewActivePieceStep(w, *s, gc->board(), RotationTables::Main(w));
    if (!at) return std::nullopt;
    return eng::Vec2{static_cast<float>(Vectorf::Cell(at->x)), static_cast<float>(Vectorf::Cell(at->y))};
}

}  // namespace game
