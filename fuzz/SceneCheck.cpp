#include "fuzz/SceneCheck.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/core/SceneLoader.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "game/GameHooks.h"

namespace fuzz {
namespace {

const eng::TypeRegistry& Types() {
    static const eng::TypeRegistry types = [] {
        eng::TypeRegistry r;
        game::RegisterTypes(r);
        return r;
    }();
    return types;
}

void NothingLeftAlive(const eng::World& world, const char* after) {
    for (const eng::Entity* e : world.entities())
        if (e->alive()) {
            std::fprintf(stderr, "fuzz: entity '%s' still alive after %s\n", e->name().c_str(), after);
            std::abort();
        }
}

}  // namespace

void CheckScene(const std::filesystem::path& assets, const std::filesystem::path& sceneFile) {
    eng::World world(Types());
    world.assets().SetRoot(assets);
    world.SetSceneFolder(assets / "scenes");
    world.store().OpenInMemory();
    eng::SceneLoader loader(world);
    try {
        loader.Parse(sceneFile);
        loader.Build(false);
    } catch (const eng::DataError&) {
        // The loader promises that a rejected file leaves nothing behind.
        NothingLeftAlive(world, "a DataError");
        return;
    }
    // Torn down as the start-up check does it, so Destroy walks every tree the loader made.
    for (eng::Entity* e : std::vector<eng::Entity*>(world.entities()))
        if (e->alive() && !e->parent()) world.Destroy(e);
    NothingLeftAlive(world, "destroying every root");
}

}  // namespace fuzz
