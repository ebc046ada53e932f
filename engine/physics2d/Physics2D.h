#pragma once
// 2D queries: box colliders, physics bodies switched on and off, ray casts and trigger contacts.
#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class World;

// A physics body. Colliders on its entity or below it belong to it; while it is not simulated
// they take no part in ray casts or contacts.
class Body : public Component {
public:
    bool simulated = true;
};

class BoxCollider : public Component {
public:
    Vec2 size{1, 1};
    Vec2 offset{0, 0};
    bool isTrigger = false;  // read when the world's set of colliders changes

    void OnCreate() override;
    void OnDestroy() override;

    Body* AttachedBody() const;
    // Enabled, on an active entity, and its body (if any) simulated.
    bool Seen() const;
    struct Box {
        float minX, minY, maxX, maxY;
    };
    Box WorldBox() const;
};

class Physics2D {
public:
    // First collider hit by the ray within `length`; a ray that starts inside a collider hits it.
    BoxCollider* RayCast(Vec2 origin, Vec2 direction, float length) const;
    void Register(BoxCollider* c);
    void Unregister(BoxCollider* c);
    // Works out trigger contacts after a fixed step and calls the contact hooks.
    void UpdateContacts();
    std::size_t ColliderCount() const { return colliders_.size(); }

private:
    std::vector<BoxCollider*> colliders_;
    std::vector<BoxCollider*> triggers_;
    bool triggersKnown_ = false;
    struct PairKey {
        std::uint64_t a, b;
        bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
    };
    struct Pair {
        Ref<BoxCollider> trigger, other;
    };
    std::map<PairKey, Pair> contacts_;
};

}  // namespace eng
