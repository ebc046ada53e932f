/*
 * Passes a component's requests on to its world, naming the component as owner of its routines and
 * repeating calls; stopping one routine takes the id alone.
 */
#include "engine/core/Component.h"

#include "engine/core/Entity.h"
#include "engine/core/World.h"

namespace eng {

void Component::SetEnabled(bool on) {
    // Setting the same value again does not reach the world, which is told after the flag has
    // changed.
    if (on == enabled_) return;
    enabled_ = on;
    world().ComponentEnabledChanged(*this);
}

bool Component::ActiveAndEnabled() const { return enabled_ && entity_ && entity_->ActiveInHierarchy(); }

RoutineId Component::StartRoutine(Routine routine) { return world().StartRoutine(*this, std::move(routine)); }
void Component::StopRoutine(RoutineId id) { world().StopRoutine(id); }
void Component::StopAllRoutines() { world().StopAllRoutines(*this); }
void Component::CallRepeating(std::string_view operation, float delay, float interval) {
    world().CallRepeating(*this, operation, delay, interval);
}
void Component::CancelCalls() { world().CancelCalls(*this); }

}  // namespace eng
