#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneLoader.h"
#include "engine/ui/Ui.h"

namespace eng {

// Waits are given in float seconds (0.15f is not exact); a wait counts as over within this much.
constexpr double kTimeSlack = 1e-6;

// Book-keeping for one coroutine. `running` is set while its code is on the stack; a stop in that
// time only sets `stopped`, and whoever resumed it destroys the handle afterwards.
struct World::RoutineEntry {
    RoutineId id = 0;
    const Component* owner = nullptr;
    Routine::Handle handle;
    bool running = false;
    bool stopped = false;
};

namespace detail {
// Records what the coroutine waits for. The frame number keeps a wait from ending in the frame
// that began it, and `until` is a point in game time. Serial 0 is replaced by ResumeRoutines once
// the coroutine has paused.
void BeginWait(Routine::promise_type& p, WaitKind kind, double seconds) {
    p.wait = kind;
    World* w = p.world;
    p.setInFrame = w ? w->Frame() : 0;
    p.until = (w ? w->TimeExact() : 0) + seconds;
    p.setSerial = 0;
}
}  // namespace detail

World::World(const TypeRegistry& types) : types_(types) {}

World::~World() {
    // Services first: their workers may still post to this world, and nothing may call into them
    // once objects start to go.
    services_.clear();
    servicesFound_.clear();
    // Tear down without callbacks into a half-destroyed world: routines first, then objects.
    for (auto& r : routines_)
        if (r->handle) r->handle.destroy();
    // The handles must be destroyed by hand above, since clearing the entries does not free the
    // coroutine frames.
    routines_.clear();
    for (Entity* e : entities_)
        if (e->alive()) {
            for (Component* c : e->components_)
                if (c->alive()) {
                    ObjectTable::Instance().Remove(c->slot_);
                    c->alive_ = false;
                    c->NoteHookState();
                }
            ObjectTable::Instance().Remove(e->slot_);
            e->alive_ = false;
        }
}

// Gives an object its slot in the ObjectTable. The generation is read after Add, so it belongs to
// this use of the slot.
void World::Adopt(Object& o) {
    o.world_ = this;
    o.slot_ = ObjectTable::Instance().Add(&o);
    o.generation_ = ObjectTable::Instance().Generation(o.slot_);
    o.alive_ = true;
}

// ---- entities ------------------------------------------------------------------------------

Entity* World::CreateEntity(std::string name, Entity* parent) { return CreateEntityRaw(std::move(name), parent, false); }

// Adds an entity without running any hook. A child of a template becomes a template itself,
// whatever `asTemplate` says.
Entity* World::CreateEntityRaw(std::string name, Entity* parent, bool asTemplate) {
    auto owned = std::make_unique<Entity>();
    Entity* e = owned.get();
    Adopt(*e);
    // Entities and components draw from one counter, so a smaller sequence means created earlier;
    // sorting uses it to break ties.
    e->sequence_ = ++sequence_;
    e->name_ = std::move(name);
    e->template_ = asTemplate || (parent && parent->template_);
    owned_.emplace(e, std::move(owned));
    entities_.push_back(e);
    ++arrangement_;
    ++lookups_;
    // Templates stay out of these maps, so FindByName and FindByTag cannot return them.
    if (!e->template_) {
        byName_[e->name_].push_back(e);
        byTag_[e->tag_].push_back(e);
    }
    if (parent) {
        e->parent_ = parent;
        parent->children_.push_back(e);
    }
    return e;
}

// Makes a component from its type's factory and attaches it. On a template it stays inert: it gets
// no type lookup, no phases and no OnCreate.
Component* World::AddComponent(Entity& e, const TypeInfo& type) {
    std::unique_ptr<Component> owned = type.make();
    Component* c = owned.get();
    Adopt(*c);
    c->entity_ = &e;
    c->type_ = &type;
    c->tag_ = type.tag;
    c->sequence_ = ++sequence_;
    owned_.emplace(c, std::move(owned));
    e.components_.push_back(c);
    ++lookups_;
    if (!e.template_) {
        byType_[type.tag].push_back(c);
        AddToPhases(*c);
        // Loading sets fields first and wakes components afterwards; a component added at run
        // time wakes at once.
        if (!SceneLoader::Loading(*this) && e.ActiveInHierarchy()) Awake(*c);
    }
    return c;
}

// Puts the component into the phases its type takes part in, keeping each list sorted by order and
// then by age. With order 0 and sequence 9 it goes after (0, 4) and before (10, 2).
void World::AddToPhases(Component& c) {
    auto insert = [this, &c](std::vector<Component*>& list) {
        const int order = ExecutionOrder(*c.type_);
        auto pos = std::upper_bound(list.begin(), list.end(), &c, [this, order](const Component* a, const Component* b) {
            const int ob = ExecutionOrder(*b->type_);
            return order != ob ? order < ob : a->sequence_ < b->sequence_;
        });
        list.insert(pos, &c);
    };
    const unsigned p = c.type_->phases;
    if (p & kPhaseFixed) insert(fixedList_);
    if (p & kPhaseFrame) insert(frameList_);
    if (p & kPhaseAfterFrame) insert(afterList_);
}

int World::ExecutionOrder(const TypeInfo& t) const {
    auto it = orderOverride_.find(&t);
    return it == orderOverride_.end() ? t.executionOrder : it->second;
}

// Needed after a scene load, because changed order overrides can put components already in the
// lists, such as those that survived the load, out of order.
void World::SortPhases() {
    auto less = [this](const Component* a, const Component* b) {
        const int oa = ExecutionOrder(*a->type_), ob = ExecutionOrder(*b->type_);
        return oa != ob ? oa < ob : a->sequence_ < b->sequence_;
    };
    std::stable_sort(fixedList_.begin(), fixedList_.end(), less);
    std::stable_sort(frameList_.begin(), frameList_.end(), less);
    std::stable_sort(afterList_.begin(), afterList_.end(), less);
}

void World::Awake(Component& c) {
    if (c.awake_ || !c.alive()) return;
    // Set before OnCreate so that a hook which changes the component's state cannot cause a second
    // OnCreate.
    c.awake_ = true;
    c.OnCreate();
    // OnCreate may have destroyed or disabled the component, so both are checked again. A disabled
    // component is therefore created but not enabled.
    if (c.alive() && c.ActiveAndEnabled()) Enable(c);
}

// Does nothing if OnEnable is already in force, so callers need not track the state. OnStart is
// only queued here and runs in RunStarts.
void World::Enable(Component& c) {
    if (c.enabledCalled_ || !c.alive()) return;
    c.enabledCalled_ = true;
    c.NoteHookState();
    // Being disabled and enabled again before the first start queues the component twice;
    // RunStarts skips the second entry because `started_` is set by then.
    if (!c.started_) pendingStarts_.push_back(&c);
    c.OnEnable();
    redraw_ = true;
}

void World::Disable(Component& c) {
    // OnDisable runs only as the partner of an earlier OnEnable.
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    c.NoteHookState();
    c.OnDisable();
    redraw_ = true;
}

void World::ComponentEnabledChanged(Component& c) {
    if (!c.alive() || c.entity_->template_) return;
    // A component whose entity was inactive so far has not had OnCreate yet; it gets it once the
    // entity is active.
    if (!c.awake_) {
        if (c.entity_->ActiveInHierarchy()) Awake(c);
        return;
    }
    if (c.ActiveAndEnabled()) Enable(c);
    else Disable(c);
}

// Passes a change of activity down the tree. `wasActive` is the entity's state in the hierarchy
// before the change; switching an entity under an inactive parent changes nothing and returns
// early.
void World::EntityActiveChanged(Entity& e, bool wasActive) {
    ++lookups_;
    if (e.template_ || SceneLoader::Loading(*this)) return;
    const bool now = e.ActiveInHierarchy();
    if (now == wasActive) return;
    // The whole subtree is listed before any hook runs, since hooks may add, move or destroy
    // entities. The Refs let components that die on the way be skipped.
    std::vector<Ref<Component>> list;
    std::vector<Entity*> stack{&e};
    while (!stack.empty()) {
        Entity* x = stack.back();
        stack.pop_back();
        for (Component* c : x->components_) list.emplace_back(c);
        for (Entity* ch : x->children_) stack.push_back(ch);
    }
    for (auto& r : list) {
        Component* c = r.get();
        if (!c) continue;
        if (now) {
            if (!c->awake_) Awake(*c);
            else if (c->ActiveAndEnabled()) Enable(*c);
        } else {
            Disable(*c);
        }
    }
    redraw_ = true;
}

void World::EntityRenamed(Entity& e, const std::string& oldName) {
    ++lookups_;
    if (e.template_) return;
    auto& v = byName_[oldName];
    std::erase(v, &e);
    auto& n = byName_[e.name_];
    // Inserted by age rather than at the end, so that finding by name keeps preferring the oldest
    // active entity after a rename.
    n.insert(std::upper_bound(n.begin(), n.end(), &e, [](const Entity* a, const Entity* b) { return a->sequence_ < b->sequence_; }), &e);
}

void World::EntityRetagged(Entity& e, const std::string& oldTag) {
    ++lookups_;
    if (e.template_) return;
    auto& v = byTag_[oldTag];
    std::erase(v, &e);
    auto& n = byTag_[e.tag_];
    n.insert(std::upper_bound(n.begin(), n.end(), &e, [](const Entity* a, const Entity* b) { return a->sequence_ < b->sequence_; }), &e);
}

void World::Destroy(Entity* e) {
    if (!e || !e->alive()) return;
    // Only the top of the tree is unhooked from its parent here; DestroyTree clears the child
    // lists further down.
    if (e->parent_) std::erase(e->parent_->children_, e);
    e->parent_ = nullptr;
    DestroyTree(*e);
    redraw_ = true;
    ++arrangement_;
    ++lookups_;
}

void World::DestroyTree(Entity& e) {
    // Children first, so that a parent's hooks never see half-gone children of their own.
    const std::vector<Entity*> kids = e.children_;
    for (Entity* ch : kids)
        if (ch->alive()) DestroyTree(*ch);
    for (Component* c : e.components_) {
        if (!c->alive()) continue;
        if (!e.template_) {
            // OnDisable comes before OnDestroy, and OnDestroy is left out for a component that
            // never had OnCreate.
            Disable(*c);
            if (c->awake_) c->OnDestroy();
        }
        // Routines and timed calls go before the component leaves the table, so nothing waiting
        // can call into it later.
        StopAllRoutines(*c);
        CancelCalls(*c);
        ObjectTable::Instance().Remove(c->slot_);
        c->alive_ = false;
        c->NoteHookState();
    }
    if (!e.template_) {
        std::erase(byName_[e.name_], &e);
        std::erase(byTag_[e.tag_], &e);
    }
    ObjectTable::Instance().Remove(e.slot_);
    e.alive_ = false;
    e.children_.clear();
    // Memory is not freed here, as callers further up the stack may still be inside this object's
    // own hook.
    reclaim_ = true;
    ++destroyedSinceSweep_;
}

void World::Destroy(Entity* e, float delay) {
    if (!e || !e->alive()) return;
    if (delay <= 0) return Destroy(e);
    // The delay counts in game time, so it stretches with a slower time scale.
    // ProcessDelayedDestroys carries it out.
    delayedDestroys_.push_back({e, TimeExact() + delay});
}

void World::SurviveLoads(Entity* e) {
    if (!e || !e->alive()) return;
    Entity* root = e;
    while (root->parent_) root = root->parent_;  // only a whole tree can survive
    // UnloadScene looks at the flag on roots alone, so it must be set there.
    root->survivesLoads_ = true;
}

// Copies an entity and its subtree without waking anything. Field values are copied with their
// references still aimed at the original; `map` and `made` let Instantiate redirect them and
// finish the components. Dead components and children are left out, and only the top name gets the
// suffix.
Entity* World::CloneTree(const Entity& src, Entity* parent, CopyMap& map, std::vector<Component*>& made, bool suffix) {
    // Created as a live entity even when `src` is a template, which is how a template becomes
    // usable.
    Entity* e = CreateEntity(suffix ? src.name_ + "(Clone)" : src.name_);
    map.map[&src] = e;
    e->SetTag(src.tag_);
    e->active_ = src.active_;
    e->localPosition_ = src.localPosition_;
    e->localRotation_ = src.localRotation_;
    e->localScale_ = src.localScale_;
    if (parent) {
        e->parent_ = parent;
        parent->children_.push_back(e);
    }
    for (const Component* c : src.components_) {
        if (!c->alive()) continue;
        std::unique_ptr<Component> owned = c->type_->make();
        Component* copy = owned.get();
        Adopt(*copy);
        copy->entity_ = e;
        copy->type_ = c->type_;
        copy->tag_ = c->tag_;
        copy->enabled_ = c->enabled_;
        copy->sequence_ = ++sequence_;
        owned_.emplace(copy, std::move(owned));
        e->components_.push_back(copy);
        ++lookups_;
        for (const FieldInfo& f : c->type_->fields) f.copy(*copy, *c);
        map.map[c] = copy;
        made.push_back(copy);
    }
    for (const Entity* ch : src.children_)
        if (ch->alive()) CloneTree(*ch, e, map, made, false);
    return e;
}

Entity* World::Instantiate(const Entity& original, Vec3 position, float rotation) {
    return Instantiate(original, position, rotation, true);
}

// Works in passes: copy the tree, redirect references, place the root, enter the components in the
// lists, then wake them. OnCreate thus sees a complete copy in its final position.
Entity* World::Instantiate(const Entity& original, Vec3 position, float rotation, bool addCloneSuffix) {
    CopyMap map;
    std::vector<Component*> made;
    Entity* root = CloneTree(original, nullptr, map, made, addCloneSuffix);
    // Remapping waits for the full map, because a parent's field may point to a child copied after
    // it. If A refers to its child B, the copy of A ends up referring to the copy of B.
    for (Component* c : made)
        for (const FieldInfo& f : c->type_->fields)
            if (f.remap) f.remap(*c, map);
    root->SetPosition(position);
    root->SetRotation(rotation);
    for (Component* c : made) {
        byType_[c->type_->tag].push_back(c);
        AddToPhases(*c);
    }
    for (Component* c : made)
        if (c->alive() && c->entity_->ActiveInHierarchy()) Awake(*c);
    redraw_ = true;
    // A hook may have destroyed the new tree during waking, so callers must be ready for null.
    return root->alive() ? root : nullptr;
}

// ---- finding ---------------------------------------------------------------------------------

Entity* World::FindByName(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    if (it == byName_.end()) return nullptr;
    // The list is in creation order, so the oldest active entity wins when several share a name.
    for (Entity* e : it->second)
        if (e->alive() && e->ActiveInHierarchy()) return e;
    return nullptr;
}

Entity* World::FindByTag(std::string_view tag) const {
    auto it = byTag_.find(std::string(tag));
    if (it == byTag_.end()) return nullptr;
    for (Entity* e : it->second)
        if (e->alive() && e->ActiveInHierarchy()) return e;
    return nullptr;
}

// Asking for a type not seen yet adds an empty list and returns it. Entries may be dead until the
// next Reclaim, so callers check alive().
const std::vector<Component*>& World::ByType(TypeTag t) const { return byType_[t]; }

Component* World::FindComponent(const TypeInfo& type) const {
    for (Component* c : ByType(type.tag))
        if (c->alive() && c->entity().ActiveInHierarchy()) return c;
    return nullptr;
}

// ---- scenes ----------------------------------------------------------------------------------

bool World::SceneExists(const std::string& name) const {
    std::error_code ec;
    // The name is checked before it becomes part of a path. The error_code overload turns a file
    // system error into "does not exist" instead of an exception.
    return SceneLoader::ValidSceneName(name) && std::filesystem::is_regular_file(sceneFolder_ / (name + ".json"), ec);
}

void World::LoadScene(std::string name) {
    if (!SceneExists(name)) {
        log_.Write("scene '" + name + "' does not exist; staying in '" + sceneName_ + "'");
        return;
    }
    // Only noted here and loaded at the end of RunFrame, when no phase list is being walked. A
    // later request in the same frame replaces this one.
    pendingScene_ = std::move(name);
}

void World::UnloadScene() {
    // Destroying runs hooks that may grow entities_, so a copy is walked. Its pointers stay
    // readable because nothing is freed before Reclaim.
    const std::vector<Entity*> all = entities_;
    for (Entity* e : all)
        if (e->alive() && !e->parent_ && !e->survivesLoads_) Destroy(e);
    orderOverride_.clear();
}

void World::LoadSceneNow(const std::string& name) {
    if (!SceneLoader::ValidSceneName(name)) throw DataError("scene name '" + name + "' is not valid");
    const auto file = sceneFolder_ / (name + ".json");
    SceneLoader loader(*this);
    loader.Parse(file);  // throws before anything is touched
    UnloadScene();
    sounds_.clear();
    sceneName_ = name;
    for (auto& fn : buildHooks_) fn(name);
    loader.Build();
    SortPhases();
    for (auto& fn : sceneHooks_) fn(name);
    redraw_ = true;
}

// ---- the frame -------------------------------------------------------------------------------

void World::RunStarts() {
    // Starts may create more components; they start in the same pass.
    for (int guard = 0; guard < 64 && !pendingStarts_.empty(); ++guard) {
        std::vector<Component*> batch;
        batch.swap(pendingStarts_);
        std::stable_sort(batch.begin(), batch.end(), [this](const Component* a, const Component* b) {
            const int oa = ExecutionOrder(*a->type_), ob = ExecutionOrder(*b->type_);
            return oa != ob ? oa < ob : a->sequence_ < b->sequence_;
        });
        std::vector<Ref<Component>> refs(batch.begin(), batch.end());
        for (auto& r : refs) {
            Component* c = r.get();
            // A component that is inactive when its turn comes is dropped from the queue; Enable
            // queues it again because `started_` is still false.
            if (!c || c->started_ || !c->ActiveAndEnabled()) continue;
            c->started_ = true;
            c->NoteHookState();
            c->OnStart();
        }
    }
}

// One phase's hook as a plain virtual call: through a member pointer known only when running,
// every call would first find out whether it names a virtual function (in the browser build, a
// few hundred calls a frame on a full board). A run of one final type (the landed cells) goes to
// that type's own loop, which calls each directly, in the same order and with the same checks.
template <void (Component::*Hook)(), PhaseRun TypeInfo::*Run>
void World::RunHook(std::vector<Component*>& list) {
    const std::size_t n = list.size();  // what is added meanwhile waits for the next frame
    for (std::size_t i = 0; i < n && i < list.size();) {
        Component* c = list[i];
        // The type's own loop handles a stretch of the list and returns the index to go on from.
        if (const PhaseRun run = c->type_->*Run) {
            i = run(list, i, n);
            continue;
        }
        if (c->FrameHooksDue()) (c->*Hook)();
        ++i;
    }
}

// Turns the hook given at run time into the matching template instance, so the comparison is made
// once per phase rather than once per component.
void World::RunPhase(std::vector<Component*>& list, void (Component::*hook)()) {
    if (hook == &Component::OnFixedStep) RunHook<&Component::OnFixedStep, &TypeInfo::runFixed>(list);
    else if (hook == &Component::OnFrame) RunHook<&Component::OnFrame, &TypeInfo::runFrame>(list);
    else if (hook == &Component::OnAfterFrame) RunHook<&Component::OnAfterFrame, &TypeInfo::runAfterFrame>(list);
    else throw std::logic_error("a phase runs one of the frame hooks");
}

// May be called from other threads. The task runs on the thread that calls RunFrame, at the start
// of its next frame.
void World::Post(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(postedMutex_);
    posted_.push_back(std::move(task));
}

bool World::BeginServices(double frameSeconds) {
    bool hold = false;
    // BeginFrame stands left of the `||` so that every service gets its call even when an earlier
    // one already asked to hold.
    for (std::size_t i = 0; i < services_.size(); ++i) hold = services_[i]->BeginFrame(frameSeconds) || hold;
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(postedMutex_);
        // Swapped out under the lock and run without it, so a task may call Post itself; what it
        // posts waits for the next frame.
        tasks.swap(posted_);
    }
    for (auto& task : tasks) task();
    return hold;
}

void World::SetClock(const ClockState& c) {
    time_ = c.time;
    fixedTime_ = c.fixedTime;
    SetTimeScale(c.timeScale);
}

void World::RunFrame(double frameSeconds, const std::function<void()>& draw) {
    frame_ = framesRun_;
    dueAt_ = 1e300;
    unscaledDelta_ = frameSeconds;
    lastFrameHeld_ = BeginServices(frameSeconds);
    if (lastFrameHeld_) {
        deltaTime_ = 0;
        if (draw) draw();
        Reclaim();
        if (store_.Dirty()) store_.Flush();
        ++framesRun_;
        return;
    }
    deltaTime_ = frameSeconds * timeScale_;
    time_ += deltaTime_;

    RunStarts();

    // Fixed steps catch game time up; at time scale 0 none run.
    constexpr double eps = 1e-9;
    int steps = 0;
    while (fixedTime_ + fixedDelta_ <= time_ + eps && steps < 16) {
        fixedTime_ += fixedDelta_;
        ++steps;
        inFixed_ = true;
        input_.SetFixedPhase(true);
        RunPhase(fixedList_, &Component::OnFixedStep);
        physics_.UpdateContacts();
        input_.EndFixedStep();
        input_.SetFixedPhase(false);
        inFixed_ = false;
    }
    if (steps == 16) fixedTime_ = time_;  // a very long frame: drop the backlog, never spiral

    RunPhase(frameList_, &Component::OnFrame);
    RunTimedCalls();
    ResumeRoutines(false);
    ProcessDelayedDestroys();
    RunPhase(afterList_, &Component::OnAfterFrame);

    if (draw) draw();
    ResumeRoutines(true);

    if (!pendingScene_.empty()) {
        const std::string next = std::exchange(pendingScene_, {});
        try {
            LoadSceneNow(next);
        } catch (const DataError& e) {
            log_.Write(std::string("scene '") + next + "' could not be loaded: " + e.what());
        }
    }
    Reclaim();
    if (store_.Dirty()) store_.Flush();
    ++framesRun_;
}

void World::ReclaimBetweenFrames() {
    // Swept once the dead outnumber the living, so the sweep's cost stays in proportion to what
    // was destroyed.
    if (destroyedSinceSweep_ * 2 > entities_.size() + kSweepSlack) Reclaim();
}

// Tells how many real seconds may pass before another frame is needed: 0 means at once, and no
// value means nothing is scheduled.
std::optional<double> World::IdleSeconds() const {
    if (input_.AnyActivity() || input_.AnyHeld() || !pendingStarts_.empty() || !pendingScene_.empty())
        return 0.0;
    // Particles move with game time: while it stands still they stand still too.
    if (timeScale_ > 0 && AnyComponent<ParticleEffect>([](const ParticleEffect& fx) { return fx.enabled() && fx.IsPlaying(); }))
        return 0.0;
    std::optional<double> soonest;
    // Keeps the smallest wait, with overdue ones counted as 0.
    const auto consider = [&soonest](double seconds) { soonest = std::max(0.0, soonest ? std::min(*soonest, seconds) : seconds); };
    // Game time stands still at time scale 0: nothing of it falls due then. Counted a little
    // early: the world fires with a slack, and components compare in float.
    const auto atGameTime = [&](double t) {
        // Turns a point in game time into real seconds. At time 10 with scale 0.5, something due
        // at 12 is a little under 4 seconds away. Values from 1e299 up stand for "not scheduled".
        if (timeScale_ > 0 && t < 1e299) consider((t - kTimeSlack - std::abs(t) * 1e-6 - time_) / timeScale_);
    };
    for (const auto& service : services_)
        if (const auto due = service->NextDueIn()) consider(*due);
    for (const auto& r : routines_) {
        if (!r->handle || r->stopped) continue;
        const auto& p = r->handle.promise();
        if (p.wait == WaitKind::NextFrame || p.wait == WaitKind::EndOfFrame) return 0.0;
        if (p.wait == WaitKind::Seconds) atGameTime(p.until);
    }
    for (const TimedCall& c : calls_)
        if (c.owner) atGameTime(c.next);
    for (const DelayedDestroy& d : delayedDestroys_) atGameTime(d.at);
    atGameTime(dueAt_);
    return soonest;
}

// Frees what was destroyed. Raw pointers to the dead are removed from every list first, and the
// objects themselves go last.
void World::Reclaim() {
    // Only frames in which something was destroyed pay for the sweep.
    if (!reclaim_) return;
    reclaim_ = false;
    destroyedSinceSweep_ = 0;
    auto dead = [](const Component* c) { return !c->alive(); };
    std::erase_if(fixedList_, dead);
    std::erase_if(frameList_, dead);
    std::erase_if(afterList_, dead);
    std::erase_if(pendingStarts_, dead);
    for (auto& [t, v] : byType_) std::erase_if(v, dead);
    std::erase_if(entities_, [](const Entity* e) { return !e->alive(); });
    for (auto it = owned_.begin(); it != owned_.end();) {
        if (!it->second->alive()) {
            // Moved aside rather than freed on the spot, because the loops below still ask dead
            // components and children whether they are alive.
            graveyard_.push_back(std::move(it->second));
            it = owned_.erase(it);
        } else {
            ++it;
        }
    }
    // Entities keep raw lists of their components and children; drop the dead ones before the
    // memory goes.
    for (Entity* e : entities_) {
        std::erase_if(e->components_, [](const Component* c) { return !c->alive(); });
        std::erase_if(e->children_, [](const Entity* c) { return !c->alive(); });
    }
    graveyard_.clear();
}

// ---- routines and timed calls ----------------------------------------------------------------

RoutineId World::StartRoutine(Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return 0;
    if (!owner.alive()) {
        h.destroy();
        return 0;
    }
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = nextRoutine_++;
    entry->owner = &owner;
    entry->handle = h;
    // Must be set before the first resume, since BeginWait reads the clock through it.
    h.promise().world = this;
    // The first step may start more routines and make the vector grow; the entry itself stays at
    // its address.
    RoutineEntry* raw = entry.get();
    routines_.push_back(std::move(entry));
    const RoutineId id = raw->id;
    raw->running = true;
    h.resume();  // the first step runs at once
    raw->running = false;
    if (h.promise().error) std::rethrow_exception(h.promise().error);
    if (h.done() || raw->stopped) {
        h.destroy();
        raw->handle = {};
        return raw->stopped ? 0 : id;
    }
    return id;
}

void World::StopRoutine(RoutineId id) {
    for (auto& r : routines_)
        if (r->id == id && r->handle) {
            r->stopped = true;
            // Destroying a coroutine while it is executing is undefined, so a routine that stops
            // itself is only marked here.
            if (!r->running) {
                r->handle.destroy();
                r->handle = {};
            }
        }
}

void World::StopAllRoutines(const Component& owner) {
    for (auto& r : routines_)
        if (r->owner == &owner && r->handle) {
            r->stopped = true;
            if (!r->running) {
                r->handle.destroy();
                r->handle = {};
            }
        }
}

std::size_t World::RoutineCount() const {
    return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(), [](auto& r) { return r->handle && !r->stopped; }));
}

// Called twice a frame: before the after-frame hooks for frame and time waits, and after drawing
// for end-of-frame waits.
void World::ResumeRoutines(bool endOfFramePass) {
    const std::uint64_t pass = ++endPass_;
    // Routines started during this pass are not resumed in it.
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        RoutineEntry* r = routines_[i].get();
        if (!r->handle || r->stopped || r->running) continue;
        auto& p = r->handle.promise();
        bool due = false;
        if (endOfFramePass) {
            // The serial is the pass in which the wait began. A routine that starts one in pass 7
            // resumes in pass 8; if it waits again there, it gets serial 8 and comes back in pass
            // 10, the end pass of the next frame.
            due = p.wait == WaitKind::EndOfFrame && p.setSerial < pass;
        } else if (p.wait == WaitKind::NextFrame) {
            due = p.setInFrame < frame_;
        } else if (p.wait == WaitKind::Seconds) {
            // The frame test means that even a wait of 0 seconds lasts until the following frame.
            due = p.setInFrame < frame_ && time_ + kTimeSlack >= p.until;
        }
        if (!due) continue;
        r->running = true;
        r->handle.resume();
        r = routines_[i].get();  // the vector may have grown; entries themselves stay put
        r->running = false;
        if (r->handle.promise().error) {
            auto err = r->handle.promise().error;
            // The exception is copied out first, because it lives in the promise that is destroyed
            // here.
            r->handle.destroy();
            r->handle = {};
            std::rethrow_exception(err);
        }
        if (r->handle.done() || r->stopped) {
            r->handle.destroy();
            r->handle = {};
        } else if (r->handle.promise().wait == WaitKind::EndOfFrame) {
            r->handle.promise().setSerial = pass;
        }
    }
    // Finished entries are removed after the loop so that indices stay valid while routines run.
    std::erase_if(routines_, [](const std::unique_ptr<RoutineEntry>& r) { return !r->handle && !r->running; });
}

// Schedules an operation by name after `delay` seconds of game time, then every `interval`
// seconds; an interval of 0 or less means one call. A negative delay counts as 0, and an unknown
// name is logged and not scheduled.
void World::CallRepeating(Component& owner, std::string_view operation, float delay, float interval) {
    if (!owner.type().Operation(operation)) {
        log_.Write("'" + owner.type().name + "' has no operation '" + std::string(operation) + "' to call");
        return;
    }
    calls_.push_back({&owner, std::string(operation), time_ + std::max(0.0f, delay), interval});
}

void World::CancelCalls(const Component& owner) {
    // Entries whose owner is already gone are cleared out along the way.
    std::erase_if(calls_, [&owner](const TimedCall& c) { return c.owner.get() == &owner || !c.owner; });
}

void World::RunTimedCalls() {
    for (std::size_t i = 0; i < calls_.size(); ++i) {
        Component* c = calls_[i].owner.get();
        if (!c || time_ + kTimeSlack < calls_[i].next) continue;
        // The name is copied and the next time set before the call, because the operation may add
        // or cancel calls and so move the entries.
        const std::string op = calls_[i].operation;
        // Moves on from the planned time, not from now, so the rhythm does not drift. With next
        // 2.0, interval 0.5 and a frame at 2.6, it runs once, next becomes 2.5, and the missed
        // call follows in the next frame.
        if (calls_[i].interval > 0) calls_[i].next += calls_[i].interval;
        else calls_[i].next = 1e300;
        // An inactive owner loses this turn, but its schedule goes on.
        if (c->ActiveAndEnabled()) CallOperation(*c, op);
    }
    std::erase_if(calls_, [](const TimedCall& c) { return !c.owner || c.next >= 1e299; });
}

void World::ProcessDelayedDestroys() {
    // Walked by index, since OnDestroy hooks may add further delayed destroys.
    for (std::size_t i = 0; i < delayedDestroys_.size(); ++i)
        if (time_ + kTimeSlack >= delayedDestroys_[i].at) Destroy(delayedDestroys_[i].entity.get());
    std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return !d.entity; });
}

// ---- sound -----------------------------------------------------------------------------------

void World::PlayEffect(const AudioClip* clip, float volume, Vec3 /*at*/) {
    if (!clip) return;
    const float v = std::clamp(volume, 0.0f, 1.0f);
    // Counted as scripts count frames: an effect played by input fed before a frame runs (a click,
    // a script's `call`) belongs to that frame, not to the one before it.
    sounds_.push_back({framesRun_, clip->name, v});
    mixer_->Play(*clip, v, false);
}

// ---- on-screen elements ----------------------------------------------------------------------

void World::PointerDown(Entity& e) {
    input_.NoteTouch();
    std::vector<Ref<Component>> list(e.components_.begin(), e.components_.end());
    for (auto& r : list)
        if (Component* c = r.get(); c && c->ActiveAndEnabled()) c->OnPointerDown();
}

void World::PointerUp(Entity& e) {
    std::vector<Ref<Component>> list(e.components_.begin(), e.components_.end());
    for (auto& r : list)
        if (Component* c = r.get(); c && c->ActiveAndEnabled()) c->OnPointerUp();
}

// The result says whether the entity has a Button, not whether the click had an effect.
bool World::Click(Entity& e) {
    Button* b = e.GetComponent<Button>();
    if (!b) return false;
    b->Click();
    return true;
}

bool World::CallOperation(Component& c, std::string_view operation) {
    const OperationInfo* op = c.type().Operation(operation);
    if (!op) return false;
    op->call(c);
    return true;
}

// Calls the operation on the first live component whose type name matches, then stops. A target
// that is gone, or has no such component, is passed over silently.
void World::CallBinding(const ButtonBinding& b) {
    Entity* target = b.target.get();
    if (!target) return;
    for (Component* c : target->components_)
        if (c->alive() && c->type().name == b.type) {
            if (!CallOperation(*c, b.operation))
                log_.Write("button: '" + b.type + "' has no operation '" + b.operation + "'");
            return;
        }
}

void World::Quit() {
    if (quit_) return;
    // Set before the hooks run, so a hook that calls Quit again returns at once. The store is
    // flushed last to include what the hooks wrote.
    quit_ = true;
    for (auto& fn : quitHooks_) fn();
    store_.Flush();
}

}  // namespace eng
