/*
 * Answers ray casts against axis-aligned boxes and turns box overlaps into begin, stay and end
 * calls on components. Colliders enter and leave one shared list through their create and destroy
 * hooks, and both queries ask each collider there for its state and box on the spot, so positions
 * are never cached. UpdateContacts compares the pairs that overlap now with those of its previous
 * call, stores the new set, and only then runs the hooks.
 */
#include "engine/physics2d/Physics2D.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Entity.h"
#include "engine/core/World.h"

namespace eng {

void BoxCollider::OnCreate() { world().physics().Register(this); }
void BoxCollider::OnDestroy() { world().physics().Unregister(this); }

// The nearest body wins: the walk starts at the collider's own entity and stops at the first Body,
// whatever the bodies further up are set to.
Body* BoxCollider::AttachedBody() const {
    for (const Entity* e = &entity(); e; e = e->parent())
        if (Body* b = e->GetComponent<Body>()) return b;
    return nullptr;
}

bool BoxCollider::Seen() const {
    if (!alive() || !ActiveAndEnabled()) return false;
    const Body* b = AttachedBody();
    return !b || b->simulated;
}

BoxCollider::Box BoxCollider::WorldBox() const {
    const Entity& e = entity();
    const float s = e.LossyScale();
    const float rot = e.Rotation();
    const Vec2 c = e.Position().xy() + RotateZ(offset * s, rot);
    // A negative scale mirrors the offset, but the half size takes its absolute value so that min
    // stays below max.
    Vec2 half = size * (0.5f * std::fabs(s));
    // The box never tilts; only quarter turns change its shape. Rotations of -90, 90 and 270 all
    // fold to 90 here, so a 4 by 2 box becomes 2 by 4, while at 45 degrees it stays 4 by 2 around
    // its turned centre.
    float r = std::fmod(std::fabs(rot), 180.0f);
    if (std::fabs(r - 90.0f) < 1e-3f) std::swap(half.x, half.y);
    return {c.x - half.x, c.y - half.y, c.x + half.x, c.y + half.y};
}

void Physics2D::Register(BoxCollider* c) {
    colliders_.push_back(c);
    triggersKnown_ = false;
}

void Physics2D::Unregister(BoxCollider* c) {
    std::erase(colliders_, c);
    // triggers_ holds raw pointers too; this makes UpdateContacts rebuild it before reading it, so
    // the removed collider is not followed.
    triggersKnown_ = false;
}

BoxCollider* Physics2D::RayCast(Vec2 o, Vec2 d, float length) const {
    const float len = d.Length();
    if (len <= 0 || length < 0) return nullptr;
    // With unit length, the t values below are world distances and compare directly with `length`.
    d = d * (1.0f / len);
    BoxCollider* best = nullptr;
    float bestT = std::numeric_limits<float>::infinity();
    for (BoxCollider* c : colliders_) {
        if (!c->Seen()) continue;
        const auto b = c->WorldBox();
        // Slab test; a start inside gives tNear <= 0, which counts as a hit at 0.
        float tNear = -std::numeric_limits<float>::infinity(), tFar = std::numeric_limits<float>::infinity();
        const float lo[2] = {b.minX, b.minY}, hi[2] = {b.maxX, b.maxY}, p[2] = {o.x, o.y}, v[2] = {d.x, d.y};
        bool miss = false;
        for (int k = 0; k < 2 && !miss; ++k) {
            // A ray parallel to this axis cannot be divided by its direction: it is between the
            // two edges all along, or misses.
            if (std::fabs(v[k]) < 1e-9f) {
                if (p[k] < lo[k] || p[k] > hi[k]) miss = true;
            } else {
                float t1 = (lo[k] - p[k]) / v[k], t2 = (hi[k] - p[k]) / v[k];
                if (t1 > t2) std::swap(t1, t2);
                tNear = std::max(tNear, t1);
                tFar = std::min(tFar, t2);
            }
        }
        // For a box x 2..4, y -1..1 and a ray from the origin along +x, tNear is 2 and tFar 4: a
        // hit at 2 if `length` is at least 2.
        if (miss || tNear > tFar || tFar < 0 || tNear > length) continue;
        const float t = std::max(tNear, 0.0f);
        // On equal distance the collider registered first stays the answer.
        if (t < bestT) {
            bestT = t;
            best = c;
        }
    }
    return best;
}

namespace {
bool Overlap(const BoxCollider::Box& a, const BoxCollider::Box& b) {
    constexpr float eps = 1e-4f;  // touching edges are not a contact
    return a.minX < b.maxX - eps && b.minX < a.maxX - eps && a.minY < b.maxY - eps && b.minY < a.maxY - eps;
}
std::uint64_t PairId(const BoxCollider* c) { return (static_cast<std::uint64_t>(c->generation()) << 32) | c->slot(); }

// `what` picks the hook: 0 begin, 1 stay, anything else end.
void Tell(BoxCollider* self, BoxCollider* other, int what) {
    // Hooks may destroy things: copy the list and re-check each component.
    std::vector<Ref<Component>> targets(self->entity().components().begin(), self->entity().components().end());
    for (auto& r : targets) {
        Component* c = r.get();
        if (!c || !other->alive()) continue;
        if (what == 0) c->OnContactBegin(*other);
        else if (what == 1) c->OnContactStay(*other);
        else c->OnContactEnd(*other);
    }
}
}  // namespace

void Physics2D::UpdateContacts() {
    // The triggers are found again only when colliders come or go (a new collider's flag is set
    // before its first fixed step), not by a search over every collider at every step.
    if (!triggersKnown_) {
        triggers_.clear();
        for (BoxCollider* c : colliders_)
            if (c->isTrigger) triggers_.push_back(c);
        triggersKnown_ = true;
    }
    // Old contacts still need their end calls after the last trigger has gone, so both must be
    // empty.
    if (triggers_.empty() && contacts_.empty()) return;
    std::map<PairKey, Pair> now;
    for (BoxCollider* t : triggers_) {
        if (!t->Seen()) continue;
        const auto tb = t->WorldBox();
        for (BoxCollider* c : colliders_) {
            if (c == t || !c->Seen() || &c->entity() == &t->entity()) continue;
            // With ids 5 and 9, the pass for 5 records the pair and the pass for 9 skips it.
            if (c->isTrigger && PairId(c) < PairId(t)) continue;  // a trigger pair once
            if (Overlap(tb, c->WorldBox())) now[PairKey{PairId(t), PairId(c)}] = {t, c};
        }
    }
    std::vector<Pair> begun, stayed, ended;
    // Must run before contacts_ is overwritten. A collider that is no longer seen is missing from
    // `now`, so its contacts end here.
    for (auto& [k, p] : now) (contacts_.count(k) ? stayed : begun).push_back(p);
    for (auto& [k, p] : contacts_)
        if (!now.count(k)) ended.push_back(p);
    // Stored before any hook runs; the hooks work from the three lists, so what they destroy
    // cannot upset a loop over the map.
    contacts_ = std::move(now);
    auto tell = [](std::vector<Pair>& list, int what) {
        for (Pair& p : list) {
            BoxCollider* a = p.trigger.get();
            BoxCollider* b = p.other.get();
            if (!a || !b) continue;
            Tell(a, b, what);
            if (a->alive() && b->alive()) Tell(b, a, what);
        }
    };
    tell(begun, 0);
    tell(stayed, 1);
    tell(ended, 2);
}

}  // namespace eng
