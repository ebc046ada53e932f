#pragma once
// An entity of a scene: name, tag, active flag, transform, parent and children, components.
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng {

class Entity final : public Object {
public:
    const std::string& name() const { return name_; }
    void SetName(std::string name);
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag);

    bool activeSelf() const { return active_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool on);

    Entity* parent() const { return parent_; }
    const std::vector<Entity*>& children() const { return children_; }
    // Re-parents; with keepWorld the entity keeps its world position, rotation and scale.
    void SetParent(Entity* parent, bool keepWorld = true);
    Entity* FindChild(std::string_view name) const;

    // Local transform, relative to the parent. Every setter that changes what is drawn asks the
    // world for a new picture, so a window builds one only when something moved.
    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) { Change(localPosition_, p); }
    float localRotation() const { return localRotation_; }
    void SetLocalRotation(float degrees) { Change(localRotation_, degrees); }
    float localScale() const { return localScale_; }
    void SetLocalScale(float s) { Change(localScale_, s); }

    // World transform. Rotation is about z, in degrees, counter-clockwise; scale is uniform.
    Vec3 Position() const;
    void SetPosition(Vec3 p);
    float Rotation() const;
    void SetRotation(float degrees);
    float LossyScale() const;
    void Translate(Vec3 delta) { SetPosition(Position() + delta); }

    const std::vector<Component*>& components() const { return components_; }
    template <class T>
    T* GetComponent() const {
        for (Component* c : components_)
            if (c->alive())
                if (T* t = As<T>(c)) return t;
        return nullptr;
    }
    // `c` as a T, or null when it is none: dynamic_cast's answer. Nothing derives from a final
    // class, so a component is one exactly when it was made as one, and its tag says so.
    template <class T>
    static T* As(Component* c) {
        if constexpr (std::is_final_v<T>) {
            if (c->typeTag()) return c->typeTag() == TagOf<T>() ? static_cast<T*>(c) : nullptr;
        }
        return dynamic_cast<T*>(c);
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;

    bool survivesLoads() const { return survivesLoads_; }
    bool isTemplate() const { return template_; }

private:
    friend class World;
    template <class T>
    void Change(T& field, T value) {
        if (field == value) return;
        field = value;
        Moved();
    }
    void Moved();
    friend class SceneLoader;
    std::string name_;
    std::string tag_ = "Untagged";
    bool active_ = true;
    bool survivesLoads_ = false;
    bool template_ = false;
    Entity* parent_ = nullptr;
    std::vector<Entity*> children_;
    std::vector<Component*> components_;
    Vec3 localPosition_;
    float localRotation_ = 0;
    float localScale_ = 1;
    std::uint64_t sequence_ = 0;
};

template <class T>
T* Component::GetComponent() const {
    return entity_ ? entity_->GetComponent<T>() : nullptr;
}

template <class T>
void Entity::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !active_) return;
    for (Component* c : components_)
        if (c->alive())
            if (T* t = As<T>(c)) out.push_back(t);
    for (Entity* child : children_)
        if (child->alive()) child->GetComponentsInChildren(out, includeInactive);
}

}  // namespace eng
