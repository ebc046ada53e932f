#include "engine/ui/Ui.h"

#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/ui/FocusGroup.h"

namespace eng {

bool UiRect::Contains(Vec2 p) const {
    const Vec3 c = entity().Position();
    const float s = entity().LossyScale();
    return p.x >= c.x - size.x * s / 2 && p.x <= c.x + size.x * s / 2 && p.y >= c.y - size.y * s / 2 &&
           p.y <= c.y + size.y * s / 2;
}

void Button::Click() {
    if (!interactable || !ActiveAndEnabled()) return;
    // Copy: an operation may load a scene or destroy this button.
    const std::vector<ButtonBinding> bindings = onClick;
    for (const auto& b : bindings) world().CallBinding(b);
}

void Button::OnPointerDown() {
    if (!interactable) return;
    for (Entity* e = entity().parent(); e; e = e->parent())
        if (auto* group = e->GetComponent<FocusGroup>()) {
            group->Focus(&entity());
            break;
        }
    if (actsOnPress) Click();
}

void ParticleEffect::Play() {
    Stop();
    playing_ = true;
    startedAt_ = world().Time();
    ++plays_;
    world().RequestRedraw();
}

void ParticleEffect::Stop() { playing_ = false; }

// A burst ends by the clock alone; playing_ stays true afterwards.
bool ParticleEffect::IsPlaying() const { return playing_ && world().Time() - startedAt_ < duration; }

Vec2 Camera::WorldToCanvas(Vec3 w) const {
    const Vec3 c = entity().Position();
    const Vec2 centre = world().layout().Centre();
    return {centre.x + (w.x - c.x) * pixelsPerUnit, centre.y + (w.y - c.y) * pixelsPerUnit};
}

}  // namespace eng
