#include "game/frontend/Lesson.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/ui/FocusGroup.h"
#include "engine/ui/Ui.h"
#include "game/core/Board.h"
#include "game/core/GameController.h"
#include "game/core/Holder.h"
#include "game/core/Shape.h"
#include "game/rotation/WalkPreview.h"

namespace game {
namespace {

enum Step { kMove, kWalk, kDrop, kHold, kMore };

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
    // The pause panel's buttons stand where the card may be: the card waits behind it, hidden.
    // The walk prompt waits too while a walk step would be refused (the piece still in the top
    // rows, say): it asks only for a press that can do it, and says meanwhile why.
    const bool refused = step_ == kWalk && WalkPreview::StepRefused(world());
    const bool cardShown = !gc->isPaused && !(refused && !waitPrompt);
    const bool waiting = refused && waitPrompt;
    if (eng::Entity* p = panel.get(); p && p->activeSelf() != cardShown) {
        p->SetActive(cardShown);
        world().RequestRedraw();
    }
    // A new piece (landed or held) is watched afresh: moving or walking it counts too.
    if (gc->activeShape.get() != piece_.get()) Remember(gc->activeShape.get());
    if (&Prompts() != shownPrompts_ || waiting != waiting_) {
        waiting_ = waiting;
        ShowPrompt();
    }
    KeepOffThePiece();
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
        // A page to read: a hard drop shows it was, and a touch player (no hard drop) reads it
        // for a while.
        case kMore: return world().input().ButtonPressed("HardDrop") || world().TimeExact() - shownAt_ >= readSeconds;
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

const std::vector<eng::Ref<eng::Entity>>& Lesson::Prompts() const {
    eng::Input::Kind kind = world().input().lastKind();
    // Before the first press: a touch screen is played by finger.
    if (kind == eng::Input::Kind::None) kind = world().layout().touchSeen() ? eng::Input::Kind::Touch : eng::Input::Kind::Keys;
    if (kind == eng::Input::Kind::Touch && touchSteps.size() == steps.size()) return touchSteps;
    if (kind == eng::Input::Kind::Pad && padSteps.size() == steps.size()) return padSteps;
    return steps;
}

const char* Lesson::promptKind() const {
    const auto& prompts = Prompts();
    return &prompts == &touchSteps ? "touch" : &prompts == &padSteps ? "pad" : "keys";
}

void Lesson::ShowPrompt() {
    const auto& shown = Prompts();
    shownPrompts_ = &shown;
    for (const auto* list : {&steps, &touchSteps, &padSteps})
        for (std::size_t i = 0; i < list->size(); ++i)
            if (eng::Entity* e = (*list)[i].get()) e->SetActive(list == &shown && static_cast<int>(i) == step_ && !waiting_);
    if (eng::Entity* e = waitPrompt.get()) e->SetActive(waiting_);
    world().RequestRedraw();
}

// The card moves by `dodge` one way or back, whichever keeps it on the canvas and off the piece's
// cells; moved by a difference, so that where the screen's layout put it stays as it was.
void Lesson::KeepOffThePiece() {
    eng::Entity* card = panel.get();
    const Shape* s = piece_.get();
    const auto* rect = card ? card->GetComponent<eng::UiRect>() : nullptr;
    const auto* camera = world().FindComponent<eng::Camera>();
    if (!rect || !s || !camera || (dodge.x == 0 && dodge.y == 0)) return;
    const eng::Vec2 half = rect->size * (card->LossyScale() / 2);
    const eng::Vec2 canvas = world().layout().Canvas();
    const auto covers = [&](eng::Vec2 c) {
        const float reach = camera->pixelsPerUnit / 2;
        for (const eng::Entity* cell : s->entity().children()) {
            const eng::Vec2 at = camera->WorldToCanvas(cell->Position());
            if (std::abs(at.x - c.x) < half.x + reach && std::abs(at.y - c.y) < half.y + reach) return true;
        }
        return false;
    };
    const eng::Vec2 centre = card->Position().xy();
    if (!covers(centre)) return;
    for (const float way : {1.0f, -1.0f}) {
        const eng::Vec2 c{centre.x + dodge.x * way, centre.y + dodge.y * way};
        const bool onCanvas = c.x - half.x >= 0 && c.y - half.y >= 0 && c.x + half.x <= canvas.x && c.y + half.y <= canvas.y;
        if (!onCanvas || covers(c)) continue;
        const eng::Vec3 at = card->localPosition();
        const float parentScale = card->parent() ? card->parent()->LossyScale() : 1;
        card->SetLocalPosition({at.x + dodge.x * way / parentScale, at.y + dodge.y * way / parentScale, at.z});
        world().RequestRedraw();
        return;
    }
}

void Lesson::ShowStep(int step) {
    step_ = step;
    waiting_ = false;  // the next frame tells whether the new step must wait
    if (eng::Entity* p = panel.get()) p->SetActive(step >= 0);
    ShowPrompt();
    if (step >= 0 && gcontrol) {
        Remember(gcontrol->activeShape.get());
        landed_ = LandedCells();
    }
    shownAt_ = world().TimeExact();
}

void Lesson::Finish() {
    world().store().Set(kDoneKey, 1);
    ShowStep(-1);
}

void Lesson::Skip() {
    if (step_ >= 0) Finish();
}

}  // namespace game
