#pragma once
// The base of every behaviour attached to an entity, and its lifecycle hooks.
//
// Lifecycle, in the order the world calls it: OnCreate (when created, fields already set),
// OnEnable, OnStart (before its first frame), then every frame OnFixedStep (zero or more times),
// OnFrame and OnAfterFrame; OnDisable when switched off, OnDestroy when destroyed. Trigger
// contacts arrive after each fixed step. Pointer hooks come from on-screen elements.
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeTag.h"

namespace eng {

class Entity;
class BoxCollider;
struct TypeInfo;

class Component : public Object {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    Entity& entity() const { return *entity_; }
    const TypeInfo& type() const { return *type_; }
    // The class it was made as (TagOf<that class>); null only for one the world did not make.
    TypeTag typeTag() const { return tag_; }
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Enabled and on an entity that is active in the hierarchy.
    bool ActiveAndEnabled() const;
    bool started() const { return started_; }
    // Alive, started and enabled (OnEnable ran): the world calls its frame hooks.
    bool FrameHooksDue() const { return hooksDue_; }

    template <class T>
    T* GetComponent() const;

    // Routines owned by this component; they end with it.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();
    // Calls the button-bindable operation `operation` of this component after `delay` seconds of
    // game time, then every `interval` seconds (interval <= 0: once).
    void CallRepeating(std::string_view operation, float delay, float interval);
    void CancelCalls();

    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnFixedStep() {}
    virtual void OnFrame() {}
    virtual void OnAfterFrame() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnContactBegin(BoxCollider& /*other*/) {}
    virtual void OnContactStay(BoxCollider& /*other*/) {}
    virtual void OnContactEnd(BoxCollider& /*other*/) {}
    virtual void OnPointerDown() {}
    virtual void OnPointerUp() {}

private:
    friend class World;
    friend class SceneLoader;
    Entity* entity_ = nullptr;
    const TypeInfo* type_ = nullptr;
    TypeTag tag_ = nullptr;  // type_->tag, kept here for the look-ups by class
    bool enabled_ = true;
    bool started_ = false;
    bool awake_ = false;          // OnCreate has run
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
    std::uint64_t sequence_ = 0;  // creation order, for stable ordering
    // alive, started_ and enabledCalled_ at once: one test per component and phase. The world
    // calls NoteHookState whenever one of the three changes.
    bool hooksDue_ = false;
    void NoteHookState() { hooksDue_ = alive() && started_ && enabledCalled_; }
};

}  // namespace eng
