#pragma once
// The world: owns every entity and component, runs the frame, the clock, routines, timed calls,
// scene loading, and holds the engine's services (log, random engine, store, device, input,
// physics, assets, mixer).
#include <cstdint>
#include <filesystem>
#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/device/Device.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/store/Store.h"
#include "engine/ui/ScreenLayout.h"
#include "engine/ui/Ui.h"

namespace eng {

// Something the program plugs into the world that must run at the start of every frame, before
// anything of the game: an ad network delivering its events, a service settling its workers.
class FrameService {
public:
    virtual ~FrameService() = default;
    // Returns true to hold the world still for this frame, as when a full-screen ad covers the
    // app: no game time passes, no fixed steps, no component or routine runs; drawing still does.
    virtual bool BeginFrame(double unscaledSeconds) = 0;
    // Real seconds from now until the service next needs a frame (an answer falling due, a
    // countdown on screen): 0 for the very next frame, nullopt when nothing of its own is due.
    // A service that cannot tell needs every frame.
    virtual std::optional<double> NextDueIn() const { return 0.0; }
};

struct SoundRecord {
    long frame = 0;
    std::string clip;
    float volume = 0;
};

class World {
public:
    explicit World(const TypeRegistry& types);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- services
    const TypeRegistry& types() const { return types_; }
    Log& log() { return log_; }
    Random& random() { return random_; }
    Store& store() { return store_; }
    const Store& store() const { return store_; }
    Device& device() { return device_; }
    const Device& device() const { return device_; }
    Input& input() { return input_; }
    // The portrait or landscape layout of the scene, chosen by the screen's shape.
    ScreenLayout& layout() { return layout_; }
    const ScreenLayout& layout() const { return layout_; }
    Physics2D& physics() { return physics_; }
    AssetStore& assets() { return assets_; }
    Mixer& mixer() { return *mixer_; }
    void SetMixer(Mixer* mixer) { mixer_ = mixer ? mixer : &silent_; }

    // ---- the clock (game time is scaled; at time scale 0 it and the fixed steps stand still)
    float Time() const { return static_cast<float>(inFixed_ ? fixedTime_ : time_); }
    double TimeExact() const { return inFixed_ ? fixedTime_ : time_; }
    float DeltaTime() const { return static_cast<float>(inFixed_ ? fixedDelta_ : deltaTime_); }
    float UnscaledDeltaTime() const { return static_cast<float>(unscaledDelta_); }
    float FixedDeltaTime() const { return static_cast<float>(fixedDelta_); }
    void SetFixedDeltaTime(double s) { fixedDelta_ = s > 0.001 ? s : 0.001; }
    float TimeScale() const { return timeScale_; }
    void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    long Frame() const { return frame_; }            // index of the frame being run
    // The game clock as a whole: a run that must go on exactly where another stood (the same
    // float roundings of the same times) starts from the other's clock.
    struct ClockState {
        double time = 0, fixedTime = 0;
        float timeScale = 1;
    };
    ClockState Clock() const { return {time_, fixedTime_, timeScale_}; }
    void SetClock(const ClockState& c);
    // The last frame ran no game code: a service held it (a full-screen ad covers the game).
    bool LastFrameHeld() const { return lastFrameHeld_; }
    long FramesRun() const { return framesRun_; }
    bool InFixedStep() const { return inFixed_; }

    // ---- entities and components
    Entity* CreateEntity(std::string name, Entity* parent = nullptr);
    Component* AddComponent(Entity& e, const TypeInfo& type);
    template <class T>
    T* AddComponent(Entity& e) {
        const TypeInfo* t = types_.Find<T>();
        if (!t) throw std::logic_error("component type not registered");
        return static_cast<T*>(AddComponent(e, *t));
    }
    // Destroys now for the game: handles empty, callbacks stop; memory goes at the frame's end.
    void Destroy(Entity* e);
    void Destroy(Entity* e, float delaySeconds);
    void SurviveLoads(Entity* e);
    // A copy of a template (or any entity) at a world position and rotation, named with "(Clone)".
    Entity* Instantiate(const Entity& original, Vec3 position, float rotation);
    Entity* Instantiate(const Entity& original, Vec3 position, float rotation, bool addCloneSuffix);

    // ---- finding (active entities of the scene and survivors; never templates)
    Entity* FindByName(std::string_view name) const;
    Entity* FindByTag(std::string_view tag) const;
    template <class T>
    T* FindComponent() const {
        for (Component* c : ByType(TagOf<T>()))
            if (c->alive() && c->entity().ActiveInHierarchy()) return static_cast<T*>(c);
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindComponents() const {
        std::vector<T*> out;
        for (Component* c : ByType(TagOf<T>()))
            if (c->alive() && c->entity().ActiveInHierarchy()) out.push_back(static_cast<T*>(c));
        return out;
    }
    // FindComponents without a list of its own, for what looks every frame: `visit` gets each;
    // AnyComponent stops at the first for which `test` holds.
    template <class T, class Visit>
    void EachComponent(Visit&& visit) const {
        for (Component* c : ByType(TagOf<T>()))
            if (c->alive() && c->entity().ActiveInHierarchy()) visit(*static_cast<T*>(c));
    }
    template <class T, class Test>
    bool AnyComponent(Test&& test) const {
        for (Component* c : ByType(TagOf<T>()))
            if (c->alive() && c->entity().ActiveInHierarchy() && test(*static_cast<const T*>(c))) return true;
        return false;
    }
    Component* FindComponent(const TypeInfo& type) const;
    // The first live component in an active object that is a T, where T is a kind that several
    // registered types may be (an interface a layer below declares and a layer above provides):
    // every object is looked through, in creation order, so it is for start-up lookups only.
    template <class T>
    T* FindComponentOfKind() const {
        for (Entity* e : entities_)
            if (e->alive() && e->ActiveInHierarchy())
                if (T* t = e->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<Entity*>& entities() const { return entities_; }

    // ---- scenes
    void SetSceneFolder(std::filesystem::path folder) { sceneFolder_ = std::move(folder); }
    const std::filesystem::path& sceneFolder() const { return sceneFolder_; }
    // Deferred to the end of the frame; an unknown scene is logged and the current one stays.
    void LoadScene(std::string name);
    // Now; throws DataError for a missing or bad file (used at start-up).
    void LoadSceneNow(const std::string& name);
    bool SceneExists(const std::string& name) const;
    const std::string& SceneName() const { return sceneName_; }
    int ExecutionOrder(const TypeInfo& t) const;
    void SetExecutionOrder(const TypeInfo& t, int order) { orderOverride_[&t] = order; }

    // ---- the frame: services, fixed steps, frame, routines, after-frame, draw, end-of-frame, loads
    void RunFrame(double frameSeconds, const std::function<void()>& draw = {});
    // Frees destroyed objects now when many have piled up since the last frame ended. Only for
    // callers outside the frame (no component hook running, no raw pointer to an object kept).
    void ReclaimBetweenFrames();

    // ---- services plugged in by the program; the world owns them and starts every frame with
    // them, in the order added
    void AddService(std::unique_ptr<FrameService> service) {
        services_.push_back(std::move(service));
        servicesFound_.clear();
    }
    // The first service that is a T. Asked in every frame (is an ad up?), so each answer is kept
    // until the next service is added: the search costs dynamic_casts, dear in the browser build.
    template <class T>
    T* Service() const {
        for (const auto& [tag, found] : servicesFound_)
            if (tag == TagOf<T>()) return static_cast<T*>(found);
        T* first = nullptr;
        for (const auto& s : services_)
            if (auto* t = dynamic_cast<T*>(s.get())) {
                first = t;
                break;
            }
        servicesFound_.emplace_back(TagOf<T>(), first);
        return first;
    }
    // Any thread: `task` runs on the world's thread at the start of the next frame, after the
    // services. Tasks still queued when the world goes are dropped.
    void Post(std::function<void()> task);

    // ---- routines and timed calls
    RoutineId StartRoutine(Component& owner, Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines(const Component& owner);
    void CallRepeating(Component& owner, std::string_view operation, float delay, float interval);
    void CancelCalls(const Component& owner);
    std::size_t RoutineCount() const;

    // ---- sound: every effect is recorded (dumps) and handed to the mixer
    void PlayEffect(const AudioClip* clip, float volume, Vec3 at);
    const std::vector<SoundRecord>& Sounds() const { return sounds_; }

    // ---- on-screen elements and bound operations
    void PointerDown(Entity& e);
    void PointerUp(Entity& e);
    bool Click(Entity& e);  // false when it has no button
    bool CallOperation(Component& c, std::string_view operation);
    void CallBinding(const ButtonBinding& b);

    // ---- quitting and drawing hints
    void Quit();
    bool QuitRequested() const { return quit_; }
    void OnQuit(std::function<void()> fn) { quitHooks_.push_back(std::move(fn)); }
    void OnSceneLoaded(std::function<void(const std::string&)> fn) { sceneHooks_.push_back(std::move(fn)); }
    // Called when a scene is about to be built: the old one is gone, nothing of the new one
    // has been made yet (nothing it does on creation has happened).
    void OnSceneBuilding(std::function<void(const std::string&)> fn) { buildHooks_.push_back(std::move(fn)); }
    // Something moved: backends that draw only on change look at this.
    void RequestRedraw() { redraw_ = true; }
    // Counts the changes of where entities are: every transform change, re-parenting, creation
    // and destroy. An answer worked out from where things are holds while the count is the same.
    std::uint64_t ArrangementCount() const { return arrangement_; }
    // An entity's transform changed (its own setters say so).
    void EntityMoved() {
        ++arrangement_;
        RequestRedraw();
    }
    // Counts the changes that can change what a search finds: creation and destroy, renames,
    // retags, switching on or off, components added. An answer found by a search (by name, tag
    // or type) holds while the count is the same.
    std::uint64_t LookupCount() const { return lookups_; }
    bool TakeRedraw() { return std::exchange(redraw_, false); }
    // While one lives, nothing asks for a picture: for moves that probe and are undone within
    // the frame (the ghost feeling its way down the board). What was asked before stays asked.
    class RedrawHold {
    public:
        explicit RedrawHold(World& world) : world_(world), redraw_(world.redraw_) {}
        ~RedrawHold() { world_.redraw_ = redraw_; }
        RedrawHold(const RedrawHold&) = delete;
        RedrawHold& operator=(const RedrawHold&) = delete;

    private:
        World& world_;
        bool redraw_;
    };

    // After a frame, if no input arrives: the real seconds that may pass before the world needs
    // its next frame (0: the very next one; nullopt: none until input comes). Input, anything
    // held down, a component yet to start, a scene to load, a routine waiting for the next frame
    // or a particle effect playing needs the next frame; otherwise the soonest of the routines'
    // waits, the timed calls, the delayed destroys, the services and the deadlines components
    // gave with DueAt. A picture asked for in a frame is drawn in that frame, so asking needs no
    // further frame: whatever moves on by itself says when with one of those. A window may
    // sleep that long and then run the frames it skipped back to back: game time is the same as
    // if it had not.
    std::optional<double> IdleSeconds() const;
    // A component's own timer (one no routine or timed call knows) falls due at game time `t`;
    // said in every frame while it runs, as it only counts for the frame it is said in.
    void DueAt(double gameTime) { dueAt_ = std::min(dueAt_, gameTime); }

    // Internal, for components.
    void ComponentEnabledChanged(Component& c);
    void EntityActiveChanged(Entity& e, bool wasActive);
    void EntityRenamed(Entity& e, const std::string& oldName);
    void EntityRetagged(Entity& e, const std::string& oldTag);

private:
    friend class SceneLoader;
    void Adopt(Object& o);
    void Awake(Component& c);
    void Enable(Component& c);
    void Disable(Component& c);
    void DestroyTree(Entity& e);
    void AddToPhases(Component& c);
    void RunStarts();
    void RunPhase(std::vector<Component*>& list, void (Component::*hook)());
    template <void (Component::*Hook)(), PhaseRun TypeInfo::*Run>
    static void RunHook(std::vector<Component*>& list);
    void ResumeRoutines(bool endOfFramePass);
    void RunTimedCalls();
    void ProcessDelayedDestroys();
    void UnloadScene();
    void Reclaim();
    void SortPhases();
    const std::vector<Component*>& ByType(TypeTag t) const;
    Entity* CloneTree(const Entity& src, Entity* parent, CopyMap& map, std::vector<Component*>& made, bool suffix);

    const TypeRegistry& types_;
    Log log_;
    Random random_;
    Store store_;
    Device device_;
    Input input_;
    ScreenLayout layout_;
    Physics2D physics_;
    AssetStore assets_;
    SilentMixer silent_;
    Mixer* mixer_ = &silent_;

    double time_ = 0, fixedTime_ = 0, deltaTime_ = 0, unscaledDelta_ = 0, fixedDelta_ = 0.02;
    float timeScale_ = 1;
    long frame_ = 0, framesRun_ = 0;
    bool inFixed_ = false;
    bool lastFrameHeld_ = false;
    std::uint64_t sequence_ = 0;

    std::mutex postedMutex_;
    std::vector<std::function<void()>> posted_;
    std::vector<std::unique_ptr<FrameService>> services_;
    // Service<T>'s answers: the class asked for and the service found (null: none).
    mutable std::vector<std::pair<TypeTag, void*>> servicesFound_;
    bool BeginServices(double frameSeconds);

    std::vector<Entity*> entities_;  // live, creation order
    std::unordered_map<const Object*, std::unique_ptr<Object>> owned_;
    std::vector<std::unique_ptr<Object>> graveyard_;
    std::unordered_map<std::string, std::vector<Entity*>> byName_, byTag_;
    mutable std::unordered_map<TypeTag, std::vector<Component*>> byType_;
    std::vector<Component*> fixedList_, frameList_, afterList_, pendingStarts_;
    std::unordered_map<const TypeInfo*, int> orderOverride_;

    struct RoutineEntry;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::uint64_t nextRoutine_ = 1;
    std::uint64_t endPass_ = 0;
    struct TimedCall {
        Ref<Component> owner;
        std::string operation;
        double next;
        double interval;
    };
    std::vector<TimedCall> calls_;
    struct DelayedDestroy {
        Ref<Entity> entity;
        double at;
    };
    std::vector<DelayedDestroy> delayedDestroys_;

    std::filesystem::path sceneFolder_ = "assets/scenes";
    std::string sceneName_;
    std::string pendingScene_;
    std::vector<SoundRecord> sounds_;
    std::vector<std::function<void()>> quitHooks_;
    std::vector<std::function<void(const std::string&)>> sceneHooks_, buildHooks_;
    bool quit_ = false;
    bool redraw_ = true;
    double dueAt_ = 1e300;
    std::uint64_t arrangement_ = 0;
    std::uint64_t lookups_ = 0;
    int loading_ = 0;
    bool reclaim_ = false;
    std::size_t destroyedSinceSweep_ = 0;
    static constexpr std::size_t kSweepSlack = 256;
    Entity* CreateEntityRaw(std::string name, Entity* parent, bool asTemplate);
};

}  // namespace eng
