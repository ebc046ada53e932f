#include "engine/ui/FocusGroup.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/World.h"

namespace eng {
namespace {

constexpr float kMarkerMargin = 24;  // canvas units the marker stands out round the button
constexpr float kOffTheWay = 1e6f;   // more than any distance on the canvas

bool IsButton(const Entity& e) {
    const auto* b = e.GetComponent<Button>();
    return b && b->enabled() && b->interactable && e.GetComponent<UiRect>();
}

void Collect(const Entity& e, const Entity& root, std::vector<Entity*>& out) {
    if (!e.alive() || !e.activeSelf()) return;
    if (&e != &root) {
        if (e.GetComponent<FocusGroup>()) return;  // a nested menu steers its own buttons
        // The group's own entity may be a button only to take presses off what lies under it.
        if (IsButton(e)) out.push_back(const_cast<Entity*>(&e));
    }
    for (Entity* child : e.children()) Collect(*child, root, out);
}

bool AnyPressed(const Input& in, std::initializer_list<Key> keys) {
    for (Key k : keys)
        if (in.KeyPressed(k)) return true;
    return false;
}

}  // namespace

const std::vector<Key>& FocusGroup::SteeringKeys() {
    static const std::vector<Key> keys{Key::Up, Key::Down, Key::Left, Key::Right, Key::Tab, Key::Enter, Key::Space,
                                       Key::Escape, Key::Backspace, Key::PadUp, Key::PadDown, Key::PadLeft,
                                       Key::PadRight, Key::PadA, Key::PadB};
    return keys;
}

void FocusGroup::OnEnable() {
    for (Key k : SteeringKeys()) world().input().Claim(k);
    focused_.reset();
    Focus(Initial());
}

void FocusGroup::OnDisable() {
    steering_ = false;
    for (Key k : SteeringKeys()) world().input().Unclaim(k);
    ShowMarker(false);
}

FocusGroup* FocusGroup::Top(const World& world) {
    FocusGroup* top = nullptr;
    world.EachComponent<FocusGroup>([&top](FocusGroup& g) {
        if (g.enabled() && (!top || g.layer >= top->layer)) top = &g;
    });
    return top;
}

Entity* FocusGroup::Focused(const World& world) {
    FocusGroup* top = Top(world);
    return top && top->ValidFocus() ? top->focused() : nullptr;
}

std::vector<Entity*> FocusGroup::Buttons() const {
    std::vector<Entity*> out;
    Collect(entity(), entity(), out);
    std::erase(out, marker.get());
    return out;
}

Entity* FocusGroup::Initial() const {
    Entity* f = first.get();
    return f && f->ActiveInHierarchy() && IsButton(*f) ? f : nullptr;
}

// Whether `e` is one of Buttons(). Asked every frame, so found by walking up from the button
// rather than down the whole menu: the same tests Collect makes on the way down.
bool FocusGroup::OwnsButton(const Entity& e) const {
    if (&e == &entity() || &e == marker.get() || !IsButton(e)) return false;
    for (const Entity* at = &e; at; at = at->parent()) {
        if (!at->alive() || !at->activeSelf()) return false;
        if (at == &entity()) return true;
        if (at->GetComponent<FocusGroup>()) return false;  // a nested menu's button
    }
    return false;  // outside the group
}

bool FocusGroup::ValidFocus() const {
    Entity* f = focused_.get();
    return f && f->ActiveInHierarchy() && OwnsButton(*f);
}

void FocusGroup::Focus(Entity* button) {
    if (!button) {
        const auto buttons = Buttons();
        button = buttons.empty() ? nullptr : buttons.front();
    }
    if (focused_.get() == button) return;
    focused_ = button;
    world().RequestRedraw();
}

void FocusGroup::HoldInput(bool on) {
    if (held_ && !on) ignoreFrame_ = world().Frame();
    held_ = on;
}

// A group that has only just come up (or back on top) ignores this frame's keys: they are the
// press that opened or closed a panel, and must not act twice.
void FocusGroup::OnFrame() {
    if (Top(world()) != this) {
        steering_ = false;
        return ShowMarker(false);
    }
    if (!ValidFocus()) {
        focused_.reset();
        Focus(Initial());
    }
    ShowMarker(true);
    const bool fresh = !steering_;
    steering_ = true;
    if (fresh || held_ || world().Frame() == ignoreFrame_) return;
    Steer();
}

void FocusGroup::Steer() {
    Input& in = world().input();
    if (AnyPressed(in, {Key::Up, Key::PadUp})) return Move({0, 1});
    if (AnyPressed(in, {Key::Down, Key::PadDown})) return Move({0, -1});
    if (AnyPressed(in, {Key::Left, Key::PadLeft})) return Move({-1, 0});
    if (AnyPressed(in, {Key::Right, Key::PadRight})) return Move({1, 0});
    if (in.KeyPressed(Key::Tab)) return Step(in.KeyHeld(Key::LeftShift) || in.KeyHeld(Key::RightShift) ? -1 : 1);
    if (AnyPressed(in, {Key::Enter, Key::PadA}) || (spaceClicks && in.KeyPressed(Key::Space))) {
        if (Entity* f = focused_.get()) world().Click(*f);
        return;
    }
    if (AnyPressed(in, {Key::Escape, Key::Backspace, Key::PadB}))
        if (Entity* b = back.get(); b && b->ActiveInHierarchy()) world().Click(*b);
}

// The nearest button ahead in `direction` whose extent across the way overlaps the focused
// one's (straight ahead); only when there is none, the nearest off to the side (but more ahead
// than beside), a gap across the way counting twice.
void FocusGroup::Move(Vec2 direction) {
    Entity* from = focused_.get();
    if (!from) return Focus(nullptr);
    const Vec2 at = from->Position().xy();
    const bool vertical = direction.x == 0;
    auto across = [vertical](const Entity& e) {
        const auto* r = e.GetComponent<UiRect>();
        return (vertical ? r->size.x : r->size.y) * e.LossyScale() / 2;
    };
    Entity* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Entity* e : Buttons()) {
        const Vec2 d = e->Position().xy() - at;
        const float ahead = d.x * direction.x + d.y * direction.y;
        if (ahead < 1) continue;
        const float gap = std::max(0.0f, std::fabs(vertical ? d.x : d.y) - across(*from) - across(*e));
        if (gap > ahead) continue;  // more beside than ahead: not that way at all
        const float score = gap > 0 ? kOffTheWay + ahead + 2 * gap : ahead;
        if (score < bestScore) {
            bestScore = score;
            best = e;
        }
    }
    if (best) Focus(best);
}

void FocusGroup::Step(int by) {
    const auto buttons = Buttons();
    if (buttons.empty()) return;
    const auto it = std::find(buttons.begin(), buttons.end(), focused_.get());
    const long n = static_cast<long>(buttons.size());
    const long i = it == buttons.end() ? 0 : ((it - buttons.begin()) + by + n) % n;
    Focus(buttons[static_cast<std::size_t>(i)]);
}

// The marker rides on the focused button as its child, so that whatever moves the button (a
// layout for another screen shape, say) takes the marker along.
void FocusGroup::ShowMarker(bool on) {
    Entity* m = marker.get();
    if (!m) return;
    Entity* f = on ? focused_.get() : nullptr;
    if (!f) {
        if (m->activeSelf()) m->SetActive(false);
        return;
    }
    auto* rect = m->GetComponent<UiRect>();
    const auto* target = f->GetComponent<UiRect>();
    const float scale = f->LossyScale();
    const Vec2 size{target->size.x + kMarkerMargin / scale, target->size.y + kMarkerMargin / scale};
    const Vec3 local = m->localPosition();
    if (m->parent() == f && m->activeSelf() && local.x == 0 && local.y == 0 && rect && rect->size.x == size.x &&
        rect->size.y == size.y)
        return;
    if (m->parent() != f) m->SetParent(f, false);
    m->SetLocalPosition({0, 0, local.z});
    m->SetLocalScale(1);
    if (rect) rect->size = size;
    if (!m->activeSelf()) m->SetActive(true);
    world().RequestRedraw();
}

}  // namespace eng
