#include "game/frontend/Lesson.h"

#include "engine/core/World.h"
#include "engine/ui/FocusGroup.h"
#include "game/core/Board.h"
#include "game/core/GameController.h"
#include "game/core/Holder.h"
#include "game/core/Shape.h"

namespace game {
namespace {

enum Step { kMove, kWalk, kDrop, kHold };

// Under the piece's root, so that the piece growing in (its scale rising) does not count as a step.
eng::Vec3 RefOffset(const Shape& s) {
    const eng::Entity* ref = s.rtobj.get();
    return ref ? ref->localPosition() : eng::Vec3{};
}

}  // namespace

void Lesson::OnStart() {
    if (eng::Entity* e = world().FindByTag("GameController")) gcontrol = e->GetComponent<GameController>();
    ShowStep(world().store().Get(kDoneKey, 0) == 0 && gcontrol && !steps.empty() ? kMove : -1);
}

void Lesson::OnFrame() {
    if (step_ < 0) return;
    const eng::Input& in = world().input();
    // While a panel (the pause panel, say) steers the keys, Enter presses its button instead.
    if (!eng::FocusGroup::Top(world()) && (in.KeyPressed(eng::Key::Enter) || in.KeyPressed(eng::Key::PadBack))) {
        Skip();
        return;
    }
    GameController* gc = gcontrol.get();
    if (!gc || gc->gameOver()) {
        // The game ended first: the lesson waits for the next one.
        ShowStep(-1);
        return;
    }
    // A new piece (landed or held) is watched afresh: moving or walking it counts too.
    if (gc->activeShape.get() != piece_.get()) Remember(gc->activeShape.get());
    if (!Done()) return;
    if (step_ + 1 < static_cast<int>(steps.size())) ShowStep(step_ + 1);
    else Finish();
}

bool Lesson::Done() const {
    const GameController* gc = gcontrol.get();
    const Shape* s = piece_.get();
    switch (step_) {
        case kMove: return s && s->entity().Position().x != pivotX_;
        case kWalk: return s && RefOffset(*s) != refOffset_;
        case kDrop: return LandedCells() > landed_;
        case kHold: {
            const Holder* h = gc->holder();
            return h && h->heldShape;
        }
        default: return false;
    }
}

void Lesson::Remember(Shape* s) {
    piece_ = s;
    pivotX_ = s ? s->entity().Position().x : 0;
    refOffset_ = s ? RefOffset(*s) : eng::Vec3{};
}

int Lesson::LandedCells() const {
    const Board* b = gcontrol ? gcontrol->board() : nullptr;
    if (!b) return 0;
    int n = 0;
    for (int y = 0; y < b->height; ++y)
        for (int x = 0; x < b->width; ++x) n += b->At(x, y) ? 1 : 0;
    return n;
}

void Lesson::ShowStep(int step) {
    step_ = step;
    if (eng::Entity* p = panel.get()) p->SetActive(step >= 0);
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (eng::Entity* e = steps[i].get()) e->SetActive(static_cast<int>(i) == step);
    if (step >= 0 && gcontrol) {
        Remember(gcontrol->activeShape.get());
        landed_ = LandedCells();
    }
    world().RequestRedraw();
}

void Lesson::Finish() {
    world().store().Set(kDoneKey, 1);
    ShowStep(-1);
}

void Lesson::Skip() {
    if (step_ >= 0) Finish();
}

}  // namespace game
