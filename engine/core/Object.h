#pragma once
// Identity of everything the world owns, and the generation-checked handles that refer to it.
//
// A handle is a slot index plus the generation the slot had when the handle was made. Destroying
// an object bumps its slot's generation at once, so every handle to it tests empty everywhere,
// without shared ownership. The table is one per process so that handles kept in class-wide fields
// stay safe even after the world that made them is gone.
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace eng {

class World;
class Object;

class ObjectTable {
public:
    // Defined here so that every handle's lookup is inlined: it runs many times a frame.
    static ObjectTable& Instance() {
        static ObjectTable table;
        return table;
    }
    std::uint32_t Add(Object* object);
    void Remove(std::uint32_t slot);
    Object* Get(std::uint32_t slot, std::uint32_t generation) const {
        if (slot >= slots_.size()) return nullptr;
        const Slot& s = slots_[slot];
        return s.generation == generation ? s.object : nullptr;
    }
    std::uint32_t Generation(std::uint32_t slot) const { return slots_[slot].generation; }

private:
    struct Slot {
        Object* object = nullptr;
        std::uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
};

class Object {
public:
    Object() = default;
    // Copies never share identity: a copy gets its own slot when the world adopts it.
    Object(const Object&) : Object() {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() = default;

    World& world() const { return *world_; }
    std::uint32_t slot() const { return slot_; }
    std::uint32_t generation() const { return generation_; }
    bool alive() const { return alive_; }

private:
    friend class World;
    World* world_ = nullptr;
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
    bool alive_ = false;
};

// Non-owning reference to an object of type T (an entity or a component).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {  // NOLINT(google-explicit-constructor): a pointer is a natural reference
        if (object && object->alive()) {
            slot_ = object->slot();
            generation_ = object->generation();
        }
    }
    template <class U>
        requires(std::is_base_of_v<T, U> && !std::is_same_v<T, U>)
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    T* get() const {
        if (generation_ == 0) return nullptr;
        return static_cast<T*>(ObjectTable::Instance().Get(slot_, generation_));
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { slot_ = 0; generation_ = 0; }
    // The same handle: both name one object (or both none), or both named it before it went.
    // No look at the table, for checks run many times a frame: slot and generation compared as
    // one 64-bit word.
    bool SameHandle(const Ref& o) const { return Word() == o.Word(); }

private:
    std::uint64_t Word() const {
        static_assert(sizeof(Ref) == sizeof(std::uint64_t) && std::is_trivially_copyable_v<Ref>);
        std::uint64_t w;
        std::memcpy(&w, this, sizeof w);
        return w;
    }
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

}  // namespace eng
