#pragma once
// A base for components of which the game wants exactly one reachable instance.
//
//   class AdsControl : public Singleton<AdsControl> { ... };
//   if (AdsControl* ads = AdsControl::Instance(world)) ads->ShowBanner();
//
// Instance returns the cached component, or the first active one found in the loaded scenes, or
// failing both a new one on a new object named "<Type> (Singleton)" that survives scene loads.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeinfo>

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
        if (m_ShuttingDown.load()) {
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
        if (world.Service<QuitNote>()) return;
        auto made = std::make_unique<QuitNote>();
        QuitNote* note = made.get();
        world.AddService(std::move(made));
        // The world owns both the note and the hook, so the note outlives every call of the hook.
        world.OnQuit([note] {
            std::lock_guard<std::recursive_mutex> inner(m_Lock);
            note->quit = true;
            m_ShuttingDown.store(true);
        });
    }

    static bool ShuttingDown() { return m_ShuttingDown.load(); }

private:
    // The world's record that it watches this type and whether it has quit. The world owns it, so
    // it goes with the world: the game that quit is over then, and a later world is a new game.
    struct QuitNote final : eng::FrameService {
        bool BeginFrame(double) override { return false; }
        std::optional<double> NextDueIn() const override { return std::nullopt; }  // data only: never due
        ~QuitNote() override {
            if (!quit) return;
            std::lock_guard<std::recursive_mutex> lock(m_Lock);
            m_ShuttingDown.store(false);
        }
        bool quit = false;
    };

    static std::string TypeName(const eng::World& world) {
        const eng::TypeInfo* info = world.types().Find<T>();
        return info ? info->name : std::string(typeid(T).name());
    }

    static inline std::atomic<bool> m_ShuttingDown{false};
    static inline std::recursive_mutex m_Lock;
    static inline eng::Ref<T> m_Instance;
};

}  // namespace game
