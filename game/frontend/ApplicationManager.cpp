/*
 * Keeps one static copy of two switches for all scenes. Getters and setters go through Load first,
 * which reads the store when nothing is loaded yet or the earlier world has gone. Setters then
 * change the copy and the store together.
 */
#include "game/frontend/ApplicationManager.h"

namespace game {

void ApplicationManager::Load(eng::World& world) {
    if (loaded_ && !loadedFrom_.expired()) return;
    loaded_ = true;
    // The world keeps this hook, and so the token, until it is destroyed.
    auto token = std::make_shared<int>(0);
    // Held weakly on purpose: a strong reference here would keep the token from ever expiring.
    loadedFrom_ = token;
    world.OnQuit([token] {});
    music = world.store().Get(kMusicKey, 0);
    fx = world.store().Get(kFxKey, 0);
}

int ApplicationManager::Music(eng::World& world) {
    Load(world);
    return music;
}

int ApplicationManager::Fx(eng::World& world) {
    Load(world);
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
}

}  // namespace game
