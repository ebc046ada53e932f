#include "game/frontend/ApplicationManager.h"

#include <cstddef>
#include <memory>
#include <optional>

namespace game {
namespace {

// The world's note that the switches were read from its store, held as one of its services.
struct SwitchesRead final : eng::FrameService {
    bool BeginFrame(double) override { return false; }
    std::optional<double> NextDueIn() const override { return std::nullopt; }  // data only: never due
    std::size_t adopted = 0;  // the store's AdoptedChanges() when last read
};

}  // namespace

void ApplicationManager::Load(eng::World& world) {
    if (world.Service<SwitchesRead>()) return;
    auto made = std::make_unique<SwitchesRead>();
    made->adopted = world.store().AdoptedChanges();
    world.AddService(std::move(made));
    music = world.store().Get(kMusicKey, 0);
    fx = world.store().Get(kFxKey, 0);
}

// The store learns a switch another copy of the game flipped when it next merges the file: from
// then on that is the switch here too. Keeping the value read at the start would write it back at
// the next scene start, over the other copy's.
void ApplicationManager::Adopt(eng::World& world) {
    const eng::Store& store = world.store();
    std::size_t& adopted = world.Service<SwitchesRead>()->adopted;  // Load, run first, added it
    if (store.AdoptedChanges() == adopted) return;
    adopted = store.AdoptedChanges();
    music = store.Get(kMusicKey, music);
    fx = store.Get(kFxKey, fx);
}

int ApplicationManager::Music(eng::World& world) {
    Load(world);
    Adopt(world);
    return music;
}

int ApplicationManager::Fx(eng::World& world) {
    Load(world);
    Adopt(world);
    return fx;
}

void ApplicationManager::SetMusic(eng::World& world, int value) {
    Load(world);
    music = value;
    world.store().Set(kMusicKey, value);
}

void ApplicationManager::SetFx(eng::World& world, int value) {
    Load(world);
    fx = value;
    world.store().Set(kFxKey, value);
}

}  // namespace game
