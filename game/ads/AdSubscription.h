#pragma once
// Small helpers the ad components share: handlers bound to a component through a reference, so
// that an event reaching a destroyed component does nothing, and the duplicate test of their
// class-wide registration.
#include "engine/ads/AdNetwork.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace game {

template <class C>
void Subscribe(eng::AdObject& ad, C& component, eng::AdEvent event, void (C::*handler)(eng::AdObject&, const eng::AdEventArgs&)) {
    ad.Subscribe(event, [ref = eng::Ref<C>(&component), handler](eng::AdObject& sender, const eng::AdEventArgs& args) {
        if (C* c = ref.get()) (c->*handler)(sender, args);
    });
}

// Another live component of the same world holds the registration. One of a world that is gone
// (or of another world, as in tests) counts as none.
template <class C>
bool RegisteredElsewhere(const eng::Ref<C>& instance, const C& self) {
    const C* other = instance.get();
    return other && other != &self && &other->world() == &self.world();
}

}  // namespace game
