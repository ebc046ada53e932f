/*
 * Hands out table slots, most recently freed first, and raises a slot's generation on removal so
 * that handles to the old occupant stop matching before the slot is reused.
 */
#include "engine/core/Object.h"

namespace eng {


std::uint32_t ObjectTable::Add(Object* object) {
    std::uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back({});
    }
    slots_[slot].object = object;
    return slot;
}

void ObjectTable::Remove(std::uint32_t slot) {
    Slot& s = slots_[slot];
    s.object = nullptr;
    // Generation 0 is reserved for empty handles.
    if (++s.generation == 0) s.generation = 1;
    free_.push_back(slot);
}

}  // namespace eng
