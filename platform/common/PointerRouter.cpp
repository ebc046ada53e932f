#include "platform/common/PointerRouter.h"

#include "engine/core/World.h"
#include "platform/common/DrawList.h"

namespace common {
namespace {

// An element with only a picture or text lets the press through to what lies beneath; dead and
// disabled components do not count.
bool TakesPresses(const eng::Entity& e) {
    for (eng::Component* c : e.components()) {
        if (!c->alive() || !c->enabled()) continue;
        if (dynamic_cast<eng::Button*>(c)) return true;
        const bool drawingOnly = dynamic_cast<eng::UiRect*>(c) || dynamic_cast<eng::Graphic*>(c) ||
                                 dynamic_cast<eng::ParticleEffect*>(c);
        if (!drawingOnly) return true;
    }
    return false;
}

bool ActsOnPress(const eng::Entity& e) {
    const auto* button = e.GetComponent<eng::Button>();
    return button && button->actsOnPress;
}

}  // namespace

eng::Entity* PointerRouter::TopmostAt(const eng::World& world, eng::Vec2 at) {
    const std::vector<ScreenElement> elements = ScreenElements(world);
    // Walked backwards, because the elements listed last lie on top.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        if (it->rect->Contains(at) && TakesPresses(*it->entity)) return it->entity;
    return nullptr;
}

void PointerRouter::Down(int pointer, eng::Vec2 at) {
    held_.erase(pointer);
    eng::Entity* target = TopmostAt(world_, at);
    if (!target) return;
    held_[pointer] = target;
    // A button that acts on press is clicked by the press itself (Button::OnPointerDown), so a
    // recording of the press replays the click too.
    Tell(PointerAction::Down, *target);
    world_.PointerDown(*target);
}

void PointerRouter::Up(int pointer, eng::Vec2 at) {
    auto it = held_.find(pointer);
    if (it == held_.end()) return;
    eng::Entity* target = it->second.get();
    held_.erase(it);
    if (!target) return;  // destroyed while held
    const bool over = TopmostAt(world_, at) == target;
    const eng::Ref<eng::Entity> ref(target);
    Tell(PointerAction::Up, *target);
    world_.PointerUp(*target);
    // The release may have destroyed the element; the handle tells.
    target = ref.get();
    if (!over || !target || !target->GetComponent<eng::Button>() || ActsOnPress(*target)) return;
    Tell(PointerAction::Click, *target);
    world_.Click(*target);
}

void PointerRouter::CancelAll() {
    std::map<int, eng::Ref<eng::Entity>> held;
    // The loop runs over a local map, so calls that change held_ cannot upset it.
    held.swap(held_);
    for (auto& [pointer, ref] : held)
        if (eng::Entity* target = ref.get()) {
            Tell(PointerAction::Up, *target);
            world_.PointerUp(*target);
        }
}

}  // namespace common
