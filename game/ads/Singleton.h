#pragma once
// A base for components of which the game wants exactly one reachable instance.
//
//   class AdsControl : public Singleton<AdsControl> { ... };
//   if (AdsControl* ads = AdsControl::Instance(world)) ads->ShowBanner();
//
// Instance returns the cached component, or the first active one found in the loaded scenes, or
// failing both a new one on a new object named "<Type> (Singleton)" that survives scene loads.
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace game {

template <class T>
class Singleton : public eng::Component {
public:
    // Main thread only: the engine's search and creation are. Null while the game quits, or when
    // T is not a registered component type (both logged).
    static T* Instance(eng::World& world) {
        if (m_ShuttingDown.load() && !ClearShutdownOfAGoneWorld()) {
            world.log().Write("[Singleton] Instance '" + TypeName(world) + "' already destroyed. Returning null.");
            return nullptr;
        }
        // Recursive, so that a component whose creation asks for the instance again does not
        // wait on itself; it gets the instance being created.
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        Watch(world);
        if (T* cached = m_Instance.get(); cached && &cached->world() == &world) return cached;
        m_Instance = world.FindComponent<T>();
        if (T* found = m_Instance.get()) return found;

        const eng::TypeInfo* info = world.types().Find<T>();
        if (!info) {
            world.log().Write("[Singleton] '" + TypeName(world) + "' is not a registered component type. Returning null.");
            return nullptr;
        }
        eng::Entity* holder = world.CreateEntity(info->name + " (Singleton)");
        // Switched off while the component is added: it is cached before its OnCreate runs.
        holder->SetActive(false);
        m_Instance = static_cast<T*>(world.AddComponent(*holder, *info));
        world.SurviveLoads(holder);
        holder->SetActive(true);
        return m_Instance.get();
    }

    // Sets the shutting-down flag when `world` quits; once per world.
    static void Watch(eng::World& world) {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        // A gone world's address may come back with a new world, which needs its own hook.
        std::erase_if(m_Watched, [](const Watched& w) { return w.alive.expired(); });
        for (const Watched& w : m_Watched)
            if (w.world == &world) return;
        // The world keeps the hook, and so the token, until it is destroyed.
        auto token = std::make_shared<int>(0);
        m_Watched.push_back({&world, token});
        world.OnQuit([token] {
            std::lock_guard<std::recursive_mutex> inner(m_Lock);
            m_QuitWorld = token;
            m_ShuttingDown.store(true);
        });
    }

    // Back to the state at program start: no cache, not shutting down, no world watched.
    static void ResetForTests() {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        m_ShuttingDown.store(false);
        m_QuitWorld.reset();
        m_Instance.reset();
        m_Watched.clear();
    }

    static bool ShuttingDown() { return m_ShuttingDown.load(); }

private:
    struct Watched {
        const eng::World* world;
        std::weak_ptr<void> alive;
    };

    // The game that quit is over once its world is destroyed; a later world is a new game.
    static bool ClearShutdownOfAGoneWorld() {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        if (!m_QuitWorld.expired()) return false;
        m_ShuttingDown.store(false);
        return true;
    }

    static std::string TypeName(const eng::World& world) {
        const eng::TypeInfo* info = world.types().Find<T>();
        return info ? info->name : std::string(typeid(T).name());
    }

    static inline std::atomic<bool> m_ShuttingDown{false};
    static inline std::recursive_mutex m_Lock;
    static inline eng::Ref<T> m_Instance;
    static inline std::vector<Watched> m_Watched;
    static inline std::weak_ptr<void> m_QuitWorld;
};

}  // namespace game
