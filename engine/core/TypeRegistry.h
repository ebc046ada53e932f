#pragma once
// The per-type field registry: one description per component type of its settable fields and its
// button-bound operations. It serves loading scenes from data, copying templates (references
// inside the copied tree point into the copy), binding on-screen buttons and state dumps.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Math.h"
#include "engine/core/PhaseRun.h"
#include "engine/core/TypeTag.h"

namespace eng {

struct AudioClip;
struct SpriteAsset;

// A bad data file: the message names the file, the place in it and what is wrong.
struct DataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What field loading needs from the scene loader.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // "@id" → the entity with that id; throws DataError naming `where` otherwise.
    virtual Entity* ResolveEntity(const std::string& reference, const std::string& where) = 0;
    virtual const AudioClip* ResolveClip(const std::string& name, const std::string& where) = 0;
    virtual const SpriteAsset* ResolveSprite(const std::string& name, const std::string& where) = 0;
    // Marked noreturn because the codecs go on after a failed check as if the value were good.
    [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
        throw DataError(where + ": " + what);
    }
};

// Old object → its copy, for one template copy.
struct CopyMap {
    std::unordered_map<const Object*, Object*> map;
    // A pointer that is not in the map comes back unchanged, so a reference to something outside
    // the copied tree still points there. The downcast holds because a copy has the same class as
    // its original.
    template <class T>
    T* Map(T* p) const {
        auto it = map.find(p);
        return it == map.end() ? p : static_cast<T*>(it->second);
    }
};

// One settable field as a set of closures over its member. `remap` is empty when the member type
// holds no references, so test it before calling.
struct FieldInfo {
    std::string name;
    std::function<void(Component&, const nlohmann::json&, LoadContext&, const std::string& where)> load;
    std::function<void(Component& dst, const Component& src)> copy;
    std::function<void(Component&, const CopyMap&)> remap;
    std::function<nlohmann::json(const Component&)> save;
};

struct OperationInfo {
    std::string name;
    std::function<void(Component&)> call;
};

struct TypeInfo {
    std::string name;
    TypeTag tag = nullptr;  // TagOf<the class>
    int executionOrder = 0;
    // Bit set of the kPhase flags; a component is put in the list of a phase only if its bit is
    // set here.
    unsigned phases = 0;
    // Set for final classes: a run of them is called directly, without one indirect call each.
    PhaseRun runFixed = nullptr, runFrame = nullptr, runAfterFrame = nullptr;
    std::function<std::unique_ptr<Component>()> make;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;

    const FieldInfo* Field(std::string_view n) const;
    const OperationInfo* Operation(std::string_view n) const;
};

// ---- field codecs: how one member type is read from data, copied and remapped ----------------

namespace codec {

inline std::string TypeName(const nlohmann::json& j) { return j.type_name(); }

// Left undefined for the general case, so registering a field of a type without a codec fails to
// compile.
template <class M>
struct Codec;

template <>
struct Codec<int> {
    static int Load(const nlohmann::json& j, LoadContext& ctx, const std::string& w) {
        // A number written with a fraction part is refused even when it is whole: 2 passes, 2.0
        // does not.
        if (!j.is_number_integer()) ctx.Fail(w, "expected a whole number, got " + TypeName(j));
        // Read as signed, 18446744073709551615 would wrap round to -1.
        if (j.is_number_unsigned() && j.get<std::uint64_t>() > INT32_MAX) ctx.Fail(w, "number out of range");
        const auto v = j.get<long long>();
        if (v < INT32_MIN || v > INT32_MAX) ctx.Fail(w, "number out of range");
        return static_cast<int>(v);
    }
    static nlohmann::json Save(int v) { return v; }
};
template <>
struct Codec<float> {
    static float Load(const nlohmann::json& j, LoadContext& ctx, const std::string& w) {
        if (!j.is_number()) ctx.Fail(w, "expected a number, got " + TypeName(j));
        const double v = j.get<double>();
        // Written as a negated range test so that NaN, which fails both comparisons, is refused
        // too. The limit lies well inside what a float can hold, so the cast below cannot
        // overflow.
        if (!(v >= -1e30 && v <= 1e30)) ctx.Fail(w, "number out of range");
        return static_cast<float>(v);
    }
    static nlohmann::json Save(float v) { return v; }
};
template <>
struct Codec<bool> {
    static bool Load(const nlohmann::json& j, LoadContext& ctx, const std::string& w) {
        if (!j.is_boolean()) ctx.Fail(w, "expected true or false, got " + TypeName(j));
        return j.get<bool>();
    }
    static nlohmann::json Save(bool v) { return v; }
};
template <>
struct Codec<std::string> {
    static std::string Load(const nlohmann::json& j, LoadContext& ctx, const std::string& w) {
        if (!j.is_string()) ctx.Fail(w, "expected a text, got " + TypeName(j));
        return j.get<std::string>();
    }
    static nlohmann::json Save(const std::string& v) { return v; }
};
float LoadNumber(const nlohmann::json& j, LoadContext& ctx, const std::string& w);
template <>
struct Codec<Vec2> {
    static Vec2 Load(const nlohmann::json& j, LoadContext& ctx, const std::string& w) {
        if (!j.is_array() || j.size() != 2) ctx.Fail(w, "expected [x, y]");
        return {LoadNumber(j[0], ctx, w + "[0]"), LoadNumber(j[1], ctx, w + "[1]")};
    }
    static nlohmann::json Save(Vec2 v) { return {v.x, v.y}; }
};
template <>
struct Codec<Vec3> {
    static Vec3 Load(const nlohmann::json& j, LoadContext& ctx, const std::string& w) {
        if (!j.is_array() || (j.size() != 2 && j.size() != 3)) ctx.Fail(w, "expected [x, y] or [x, y, z]");
        // Two numbers leave z at 0: [3, 4] becomes (3, 4, 0).
        return {LoadNumber(j[0], ctx, w + "[0]"), LoadNumber(j[1], ctx, w + "[1]"),
                j.size() == 3 ? LoadNumber(j[2], ctx, w + "[2]") : 0.0f};
    }
    static nlohmann::json Save(Vec3 v) { return {v.x, v.y, v.z}; }
};
Color LoadColor(const nlohmann::json& j, LoadContext& ctx, const std::string& w);
template <>
struct Codec<Color> {
    static Color Load(const nlohmann::json& j, LoadContext& ctx, const std::string& w) { return LoadColor(j, ctx, w); }
    static nlohmann::json Save(Color c) { return {c.r, c.g, c.b, c.a}; }
};
template <>
struct Codec<Ref<Entity>> {
    // JSON null gives an empty reference. Any other text goes to the context, which must already
    // know the entity, so references can be loaded only after the entities they name exist.
    static Ref<Entity> Load(const nlohmann::json& j, LoadContext& ctx, const std::string& w) {
        if (j.is_null()) return {};
        if (!j.is_string()) ctx.Fail(w, "expected a reference such as \"@name\", got " + TypeName(j));
        return ctx.ResolveEntity(j.get<std::string>(), w);
    }
    // Writes the entity's name, not the "@id" form that Load reads.
    static nlohmann::json Save(const Ref<Entity>& r) { return r ? nlohmann::json(r->name()) : nlohmann::json(); }
    // An empty reference, or one whose target is gone, is left as it is.
    static void Remap(Ref<Entity>& r, const CopyMap& m) {
        if (Entity* e = r.get()) r = m.Map(e);
    }
};
// Covers references to any component class. The data names an entity, and the class of the member
// decides which of its components is meant.
template <class T>
    requires std::is_base_of_v<Component, T>
struct Codec<Ref<T>> {
    static Ref<T> Load(const nlohmann::json& j, LoadContext& ctx, const std::string& w) {
        if (j.is_null()) return {};
        if (!j.is_string()) ctx.Fail(w, "expected a reference such as \"@name\", got " + TypeName(j));
        Entity* e = ctx.ResolveEntity(j.get<std::string>(), w);
        // The target component must have been added before this runs, even if its own fields are
        // not loaded yet.
        T* c = e->GetComponent<T>();
        if (!c) ctx.Fail(w, "'" + j.get<std::string>() + "' has no component of the needed type");
        return c;
    }
    static nlohmann::json Save(const Ref<T>& r) { return r ? nlohmann::json(r->entity().name()) : nlohmann::json(); }
    static void Remap(Ref<T>& r, const CopyMap& m) {
        if (T* c = r.get()) r = m.Map(c);
    }
};
template <>
struct Codec<const AudioClip*> {
    static const AudioClip* Load(const nlohmann::json& j, LoadContext& ctx, const std::string& w) {
        if (j.is_null()) return nullptr;
        if (!j.is_string()) ctx.Fail(w, "expected a sound name, got " + TypeName(j));
        return ctx.ResolveClip(j.get<std::string>(), w);
    }
    static nlohmann::json Save(const AudioClip* c);
};
template <>
struct Codec<const SpriteAsset*> {
    static const SpriteAsset* Load(const nlohmann::json& j, LoadContext& ctx, const std::string& w) {
        if (j.is_null()) return nullptr;
        if (!j.is_string()) ctx.Fail(w, "expected a picture name, got " + TypeName(j));
        return ctx.ResolveSprite(j.get<std::string>(), w);
    }
    static nlohmann::json Save(const SpriteAsset* s);
};
// Works for any element type that has a codec, nested lists included. The index joins the place in
// messages, so a bad third element of "path" is reported at "path[2]".
template <class E>
struct Codec<std::vector<E>> {
    static std::vector<E> Load(const nlohmann::json& j, LoadContext& ctx, const std::string& w) {
        if (!j.is_array()) ctx.Fail(w, "expected a list, got " + TypeName(j));
        std::vector<E> out;
        out.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) out.push_back(Codec<E>::Load(j[i], ctx, w + "[" + std::to_string(i) + "]"));
        return out;
    }
    static nlohmann::json Save(const std::vector<E>& v) {
        nlohmann::json a = nlohmann::json::array();
        for (const E& e : v) a.push_back(Codec<E>::Save(e));
        return a;
    }
    // Exists only when the elements can be remapped, so a list of numbers does not count as
    // Remappable while a list of references does.
    static void Remap(std::vector<E>& v, const CopyMap& m)
        requires requires(E& e) { Codec<E>::Remap(e, m); }
    {
        for (E& e : v) Codec<E>::Remap(e, m);
    }
};

// Tells whether a member type can hold references into a copied tree; TypeBuilder::Field sets
// `remap` only then.
template <class M>
concept Remappable = requires(M& m, const CopyMap& map) { Codec<M>::Remap(m, map); };

}  // namespace codec

// ---- registration --------------------------------------------------------------------------

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // C may be a base of T, so inherited members can be registered as well. The name is not
    // checked for repeats; TypeInfo::Field finds the first one added.
    template <class M, class C>
        requires std::is_base_of_v<C, T>
    TypeBuilder& Field(const char* name, M C::*member) {
        FieldInfo f;
        f.name = name;
        f.load = [member](Component& c, const nlohmann::json& j, LoadContext& ctx, const std::string& w) {
            static_cast<T&>(c).*member = codec::Codec<M>::Load(j, ctx, w);
        };
        // Both components must be of class T. References are copied as they are and still point
        // into the source tree until `remap` runs.
        f.copy = [member](Component& dst, const Component& src) {
            static_cast<T&>(dst).*member = static_cast<const T&>(src).*member;
        };
        if constexpr (codec::Remappable<M>)
            f.remap = [member](Component& c, const CopyMap& m) { codec::Codec<M>::Remap(static_cast<T&>(c).*member, m); };
        f.save = [member](const Component& c) { return codec::Codec<M>::Save(static_cast<const T&>(c).*member); };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // Operations take no arguments and return nothing, which lets a button or timed call start
    // them from a name alone.
    template <class C>
        requires std::is_base_of_v<C, T>
    TypeBuilder& Operation(const char* name, void (C::*fn)()) {
        info_.operations.push_back({name, [fn](Component& c) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }

    // Lower orders run first; without this call the order is 0. World may override it for a scene.
    TypeBuilder& Order(int order) {
        info_.executionOrder = order;
        return *this;
    }

private:
    TypeInfo& info_;
};

class TypeRegistry {
public:
    template <class T>
    TypeBuilder<T> Register(std::string name) {
        static_assert(std::is_base_of_v<Component, T>);
        auto info = std::make_unique<TypeInfo>();
        info->name = std::move(name);
        info->tag = TagOf<T>();
        info->make = [] { return std::unique_ptr<Component>(new T()); };
        using Base = void (Component::*)();
        // The type of &T::OnFixedStep names the class that declares the function. It is a pointer
        // to a member of Component unless T or a class between them declares its own, so a hook
        // nobody overrides costs no place in the phase list.
        if constexpr (!std::is_same_v<decltype(&T::OnFixedStep), Base>) info->phases |= kPhaseFixed;
        if constexpr (!std::is_same_v<decltype(&T::OnFrame), Base>) info->phases |= kPhaseFrame;
        if constexpr (!std::is_same_v<decltype(&T::OnAfterFrame), Base>) info->phases |= kPhaseAfterFrame;
        // In a final class nothing can override the hook further, so its loop may call T's own
        // function directly.
        if constexpr (std::is_final_v<T>) {
            if (info->phases & kPhaseFixed) info->runFixed = &detail::RunEach<T, kPhaseFixed>;
            if (info->phases & kPhaseFrame) info->runFrame = &detail::RunEach<T, kPhaseFrame>;
            if (info->phases & kPhaseAfterFrame) info->runAfterFrame = &detail::RunEach<T, kPhaseAfterFrame>;
        }
        // Taken before the move; the object itself does not move when its unique_ptr goes into the
        // list.
        TypeInfo& ref = *info;
        Add(std::move(info));
        return TypeBuilder<T>(ref);
    }

    // More fields or operations for a type registered before, from a layer that knows the
    // types they name when the type's own layer does not. Throws std::logic_error when T was not
    // registered yet.
    template <class T>
    TypeBuilder<T> Extend() {
        TypeInfo* info = FindMutable(TagOf<T>());
        if (!info) throw std::logic_error("Extend: the type is not registered yet");
        return TypeBuilder<T>(*info);
    }

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(TypeTag tag) const;
    template <class T>
    const TypeInfo* Find() const {
        return Find(TagOf<T>());
    }
    const std::vector<std::unique_ptr<TypeInfo>>& types() const { return types_; }

private:
    void Add(std::unique_ptr<TypeInfo> info);
    TypeInfo* FindMutable(TypeTag tag) const;
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::unordered_map<TypeTag, TypeInfo*> byTag_;
};

}  // namespace eng
