#include "engine/core/EngineTypes.h"

#include "engine/audio/Audio.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/store/StoreNotice.h"
#include "engine/ui/FocusGroup.h"

namespace eng {

namespace codec {
ButtonBinding Codec<ButtonBinding>::Load(const nlohmann::json& j, LoadContext& ctx, const std::string& w) {
    // The keys must be known to exist before the look-ups below, because operator[] on a const
    // nlohmann object has no defined result for a missing key.
    if (!j.is_object() || !j.contains("target") || !j.contains("type") || !j.contains("operation"))
        ctx.Fail(w, "expected {\"target\": \"@name\", \"type\": \"Component\", \"operation\": \"Name\"}");
    ButtonBinding b;
    // Each part adds its key to the path in w, so a failure in the target is reported under the
    // binding's own path followed by ".target".
    b.target = Codec<Ref<Entity>>::Load(j["target"], ctx, w + ".target");
    b.type = Codec<std::string>::Load(j["type"], ctx, w + ".type");
    b.operation = Codec<std::string>::Load(j["operation"], ctx, w + ".operation");
    for (auto& [k, v] : j.items())
        if (k != "target" && k != "type" && k != "operation") ctx.Fail(w, "unknown key '" + k + "'");
    // Bindings are checked when the scene loads, never when the player presses the button.
    Entity* target = b.target.get();
    // Other reference fields may be null; a binding without a target could never run.
    if (!target) ctx.Fail(w + ".target", "a button binding needs a target such as \"@name\", got null");
    // The code from here on relies on Fail not returning: target and found are dereferenced with
    // no further test.
    Component* found = nullptr;
    // With several components of the same type name the last one is taken. It serves only the
    // checks below, as the binding stores the name and not the pointer.
    for (Component* c : target->components())
        if (c->type().name == b.type) found = c;
    if (!found) ctx.Fail(w + ".type", "'" + target->name() + "' has no " + b.type);
    if (!found->type().Operation(b.operation)) ctx.Fail(w + ".operation", b.type + " has no operation '" + b.operation + "'");
    return b;
}
// Writes the same three keys that Load requires, and no others, since Load refuses unknown ones.
nlohmann::json Codec<ButtonBinding>::Save(const ButtonBinding& b) {
    return {{"target", Codec<Ref<Entity>>::Save(b.target)}, {"type", b.type}, {"operation", b.operation}};
}
}  // namespace codec

void RegisterEngineTypes(TypeRegistry& r) {
    r.Register<Body>("Body").Field("simulated", &Body::simulated);
    r.Register<BoxCollider>("BoxCollider")
        .Field("size", &BoxCollider::size)
        .Field("offset", &BoxCollider::offset)
        .Field("isTrigger", &BoxCollider::isTrigger);
    r.Register<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("loop", &AudioSource::loop)
        .Field("playOnStart", &AudioSource::playOnStart);
    r.Register<SpriteRenderer>("SpriteRenderer")
        .Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color)
        .Field("order", &SpriteRenderer::order)
        .Field("outline", &SpriteRenderer::outline)
        .Field("outlineWidth", &SpriteRenderer::outlineWidth);
    r.Register<UiRect>("UiRect").Field("size", &UiRect::size).Field("order", &UiRect::order);
    r.Register<Image>("Image").Field("sprite", &Image::sprite).Field("color", &Image::color);
    r.Register<Label>("Label")
        .Field("text", &Label::text)
        .Field("fontSize", &Label::fontSize)
        .Field("color", &Label::color)
        .Field("align", &Label::align)
        .Field("bold", &Label::bold);
    r.Register<StoreNotice>("StoreNotice").Field("prefix", &StoreNotice::prefix);
    r.Register<Button>("Button")
        .Field("onClick", &Button::onClick)
        .Field("interactable", &Button::interactable)
        .Field("actsOnPress", &Button::actsOnPress);
    r.Register<ParticleEffect>("ParticleEffect")
        .Field("color", &ParticleEffect::color)
        .Field("duration", &ParticleEffect::duration)
        .Field("count", &ParticleEffect::count)
        .Field("spread", &ParticleEffect::spread)
        .Field("size", &ParticleEffect::size)
        .Field("extent", &ParticleEffect::extent);
    r.Register<FocusGroup>("FocusGroup")
        .Field("first", &FocusGroup::first)
        .Field("back", &FocusGroup::back)
        .Field("marker", &FocusGroup::marker)
        .Field("layer", &FocusGroup::layer)
        .Field("spaceClicks", &FocusGroup::spaceClicks);
    r.Register<Camera>("Camera").Field("pixelsPerUnit", &Camera::pixelsPerUnit).Field("background", &Camera::background);
}

}  // namespace eng
