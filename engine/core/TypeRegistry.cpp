#include "engine/core/TypeRegistry.h"

#include "engine/core/Assets.h"

namespace eng {

const FieldInfo* TypeInfo::Field(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OperationInfo* TypeInfo::Operation(std::string_view n) const {
    for (const auto& o : operations)
        if (o.name == n) return &o;
    return nullptr;
}

// The maps are filled before the move empties `info`. If a name is registered twice, Find gives
// the later description while both stay in the list.
void TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
    byName_[info->name] = info.get();
    byTag_[info->tag] = info.get();
    types_.push_back(std::move(info));
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(TypeTag tag) const { return FindMutable(tag); }

TypeInfo* TypeRegistry::FindMutable(TypeTag tag) const {
    auto it = byTag_.find(tag);
    return it == byTag_.end() ? nullptr : it->second;
}

namespace codec {

float LoadNumber(const nlohmann::json& j, LoadContext& ctx, const std::string& w) { return Codec<float>::Load(j, ctx, w); }

Color LoadColor(const nlohmann::json& j, LoadContext& ctx, const std::string& w) {
    if (j.is_string()) {
        // "#RRGGBB" or "#RRGGBBAA"
        const std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') ctx.Fail(w, "expected a colour such as \"#ff8800\" or [r, g, b, a]");
        // Reads two hex digits at `i` as 0 to 1: "88" gives 8 * 16 + 8 = 136, then 136 / 255,
        // about 0.533.
        auto hex = [&](std::size_t i) {
            int v = 0;
            for (std::size_t k = i; k < i + 2; ++k) {
                const char c = s[k];
                v *= 16;
                if (c >= '0' && c <= '9') v += c - '0';
                else if (c >= 'a' && c <= 'f') v += c - 'a' + 10;
                else if (c >= 'A' && c <= 'F') v += c - 'A' + 10;
                else ctx.Fail(w, "'" + s + "' is not a hex colour");
            }
            return static_cast<float>(v) / 255.0f;
        };
        return {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) ctx.Fail(w, "expected a colour such as \"#ff8800\" or [r, g, b, a]");
    // Array channels are taken as they stand, with no division by 255 and no clamping; a missing
    // alpha means 1.
    Color c{LoadNumber(j[0], ctx, w + "[0]"), LoadNumber(j[1], ctx, w + "[1]"), LoadNumber(j[2], ctx, w + "[2]"),
            j.size() == 4 ? LoadNumber(j[3], ctx, w + "[3]") : 1.0f};
    return c;
}

nlohmann::json Codec<const AudioClip*>::Save(const AudioClip* c) { return c ? nlohmann::json(c->name) : nlohmann::json(); }
nlohmann::json Codec<const SpriteAsset*>::Save(const SpriteAsset* s) { return s ? nlohmann::json(s->name) : nlohmann::json(); }

}  // namespace codec
}  // namespace eng
