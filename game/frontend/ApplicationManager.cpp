#include "game/frontend/ApplicationManager.h"

namespace game {

void ApplicationManager::Load(eng::World& world) {
    if (loaded_ && !loadedFrom_.expired()) return;
    loaded_ = true;
    // The world keeps this hook, and so the token, until it is destroyed.
    auto token = std::make_shared<int>(0);
    loadedFrom_ = token;
    world.OnQuit([token] {});
    music = world.store().Get(kMusicKey, 0);
    fx = world.store().Get(kFxKey, 0);
    adopted_ = world.store().AdoptedChanges();
}

// The store learns a switch another copy of the game flipped when it next merges the file: from
// then on that is the switch here too. Keeping the value read at the start would write it back at
// the next scene start, over the other copy's.
void ApplicationManager::Adopt(eng::World& world) {
    const eng::Store& store = world.store();
    if (store.AdoptedChanges() == adopted_) return;
    adopted_ = store.AdoptedChanges();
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

void ApplicationManager::ResetForTests() {
    loaded_ = false;
    loadedFrom_.reset();
    music = 0;
    fx = 0;
    adopted_ = 0;
}

}  // namespace game
