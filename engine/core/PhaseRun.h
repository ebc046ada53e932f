#pragma once
// How a run of one final class's components gets its frame hooks called: by a loop of that class,
// calling each directly, instead of by one indirect call per component.
#include <cstddef>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeTag.h"

namespace eng {

enum PhaseMask : unsigned {
    kPhaseFixed = 1u << 0,
    kPhaseFrame = 1u << 1,
    kPhaseAfterFrame = 1u << 2,
    kPhaseContacts = 1u << 3,
};

// Runs one phase's hook for list[i] and the components of the same type right after it (up to
// index n, and never past the list's end: a hook may add components), and returns the index of
// the first one it did not look at. Only components with their frame hooks due are called.
using PhaseRun = std::size_t (*)(std::vector<Component*>& list, std::size_t i, std::size_t n);

namespace detail {
// The world makes every component of a type through its `make`, so a component of T's type is a
// T; T being final, the qualified calls below name the very function a virtual call would reach.
// A class whose hook is cheap can instantiate this where the hook is defined (and declare it
// extern beside the class), so that the hook is inlined into the loop.
template <class T, unsigned Phase>
std::size_t RunEach(std::vector<Component*>& list, std::size_t i, std::size_t n) {
    static_assert(std::is_final_v<T>);
    const TypeTag tag = TagOf<T>();
    do {
        T* c = static_cast<T*>(list[i]);
        if (c->FrameHooksDue()) {
            if constexpr (Phase == kPhaseFixed) c->T::OnFixedStep();
            else if constexpr (Phase == kPhaseFrame) c->T::OnFrame();
            else c->T::OnAfterFrame();
        }
        ++i;
    } while (i < n && i < list.size() && list[i]->typeTag() == tag);
    return i;
}
}  // namespace detail

}  // namespace eng
