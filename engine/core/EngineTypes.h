#pragma once
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Ui.h"

namespace eng {

namespace codec {
template <>
struct Codec<ButtonBinding> {
    static ButtonBinding Load(const nlohmann::json& j, LoadContext& ctx, const std::string& w);
    static nlohmann::json Save(const ButtonBinding& b);
    static void Remap(ButtonBinding& b, const CopyMap& m) { Codec<Ref<Entity>>::Remap(b.target, m); }
};
}  // namespace codec

// Registers the engine's own component types (bodies, colliders, sources, pictures, labels,
// buttons, effects, camera) with their fields.
void RegisterEngineTypes(TypeRegistry& registry);

}  // namespace eng
