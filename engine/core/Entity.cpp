/*
 * Stores an entity's transform relative to its parent and works out world values on demand by
 * walking up the parents, so moving a parent needs no update of its children. Changes of name, tag
 * and active state are made first and then reported to the world together with the old value.
 */
#include "engine/core/Entity.h"

#include <algorithm>

#include "engine/core/World.h"

namespace eng {

void Entity::SetName(std::string name) {
    if (name == name_) return;
    std::string old = std::exchange(name_, std::move(name));
    world().EntityRenamed(*this, old);
}

void Entity::SetTag(std::string tag) {
    if (tag == tag_) return;
    std::string old = std::exchange(tag_, std::move(tag));
    world().EntityRetagged(*this, old);
}

bool Entity::ActiveInHierarchy() const {
    for (const Entity* e = this; e; e = e->parent_)
        if (!e->active_) return false;
    return true;
}

void Entity::SetActive(bool on) {
    if (on == active_) return;
    // Must be read before the flag flips. Under an inactive parent it is false, and the entity
    // stays inactive whatever its own flag says.
    const bool was = ActiveInHierarchy();
    active_ = on;
    world().EntityActiveChanged(*this, was);
}

void Entity::SetParent(Entity* parent, bool keepWorld) {
    if (parent == parent_) return;
    for (Entity* p = parent; p; p = p->parent_)
        if (p == this) return;  // never a cycle
    // World values are computed through parent_, so they have to be taken before it changes.
    const Vec3 pos = Position();
    const float rot = Rotation();
    const float scale = LossyScale();
    const bool was = ActiveInHierarchy();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorld) {
        SetPosition(pos);
        SetRotation(rot);
        const float ps = parent_ ? parent_->LossyScale() : 1.0f;
        // World scale 3 under a parent of scale 2 becomes local 1.5; under a zero scale the world
        // value is used as it is.
        SetLocalScale(ps != 0 ? scale / ps : scale);
    }
    Moved();  // drawn in another place in the tree, if nowhere else
    if (was != ActiveInHierarchy()) world().EntityActiveChanged(*this, was);
}

Entity* Entity::FindChild(std::string_view name) const {
    for (Entity* c : children_)
        if (c->alive() && c->name_ == name) return c;
    return nullptr;
}

Vec3 Entity::Position() const {
    if (!parent_) return localPosition_;
    const Vec3 pp = parent_->Position();
    const float s = parent_->LossyScale();
    // With a parent at (10, 0), scale 2, turned 90 degrees, local (1, 0) becomes (2, 0), then (0,
    // 2), and ends at (10, 2).
    const Vec2 off = RotateZ(localPosition_.xy() * s, parent_->Rotation());
    return {pp.x + off.x, pp.y + off.y, pp.z + localPosition_.z * s};
}

void Entity::SetPosition(Vec3 p) {
    if (!parent_) {
        SetLocalPosition(p);
        return;
    }
    const Vec3 pp = parent_->Position();
    const float s = parent_->LossyScale();
    // Undoes Position in reverse order: (10, 2) less the parent gives (0, 2), turned back (2, 0),
    // divided by scale (1, 0).
    const Vec2 off = RotateZ((p - pp).xy(), -parent_->Rotation());
    // Under a zero scale every local position lands on the parent, so the old one is kept.
    if (s != 0) SetLocalPosition({off.x / s, off.y / s, (p.z - pp.z) / s});
}

float Entity::Rotation() const { return parent_ ? parent_->Rotation() + localRotation_ : localRotation_; }

void Entity::SetRotation(float degrees) { SetLocalRotation(parent_ ? degrees - parent_->Rotation() : degrees); }

void Entity::Moved() { world().EntityMoved(); }

float Entity::LossyScale() const { return parent_ ? parent_->LossyScale() * localScale_ : localScale_; }

}  // namespace eng
