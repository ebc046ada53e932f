// The engine's world: lifecycle, routines, destruction, template copies, scene loads, physics
// queries and input timing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include "engine/core/EngineTypes.h"
#include "engine/core/World.h"
#include "support/ScratchWorld.h"

namespace {

using namespace eng;

std::vector<std::string>* g_calls = nullptr;

class Recorder : public Component {
public:
    std::string label = "r";
    Ref<Entity> other;
    Ref<Recorder> peer;
    int fixedSteps = 0, frames = 0;
    void Say(const std::string& what) {
        if (g_calls) g_calls->push_back(label + "." + what);
    }
    void OnCreate() override { Say("create"); }
    void OnEnable() override { Say("enable"); }
    void OnStart() override { Say("start"); }
    void OnFixedStep() override { ++fixedSteps; }
    void OnFrame() override { ++frames; }
    void OnDisable() override { Say("disable"); }
    void OnDestroy() override { Say("destroy"); }
    void OnContactBegin(BoxCollider& o) override { Say("begin:" + o.entity().name()); }
    void OnContactStay(BoxCollider& o) override { Say("stay:" + o.entity().name()); }
    void OnContactEnd(BoxCollider& o) override { Say("end:" + o.entity().name()); }
    void Ping() { Say("ping"); }
};

class Early : public Recorder {};

// Nothing derives from it: found by its class tag alone.
class Sealed final : public Component {};

// An interface a lower layer declares and components of a higher one provide.
class Greeter {
public:
    virtual ~Greeter() = default;
    virtual std::string Hello() const = 0;
};
class Host final : public Component, public Greeter {
public:
    std::string name = "host";
    std::string Hello() const override { return name; }
};

struct Pulse : FrameService {
    bool BeginFrame(double) override { return false; }
};
struct OtherPulse : FrameService {
    bool BeginFrame(double) override { return false; }
};

// Destroys its target in its frame hook.
class Killer : public Component {
public:
    Ref<Entity> victim;
    void OnFrame() override { world().Destroy(victim.get()); }
};

// Presses seen by the fixed step.
class FixedPressWatcher : public Component {
public:
    int seen = 0;
    void OnFixedStep() override {
        if (world().input().ButtonPressed("Go")) ++seen;
    }
};

class Waiter : public Component {
public:
    std::vector<std::string> log;
    Routine Wait(float seconds) {
        log.push_back("begin");
        co_await WaitSeconds{seconds};
        log.push_back("after");
        co_await NextFrame{};
        log.push_back("next");
    }
};

// Moves its entity a step each quarter second of game time, on a timer of its own that it tells
// the world about; Hop moves it too, for timed calls.
class Stepper : public Component {
public:
    double next = 0.25;
    void OnFrame() override {
        if (world().TimeExact() >= next) {
            Hop();
            next += 0.25;
        }
        world().DueAt(next);
    }
    void Hop() { entity().SetPosition(entity().Position() + Vec3{1, 0, 0}); }
};

struct WorldTest : ::testing::Test {
    TypeRegistry types;
    std::vector<std::string> calls;
    std::unique_ptr<testsupport::ScratchWorld> scratch;
    World* world = nullptr;

    void SetUp() override {
        RegisterEngineTypes(types);
        types.Register<Recorder>("Recorder")
            .Field("label", &Recorder::label)
            .Field("other", &Recorder::other)
            .Field("peer", &Recorder::peer)
            .Operation("Ping", &Recorder::Ping);
        types.Register<Early>("Early").Field("label", &Early::label);
        types.Register<Killer>("Killer").Field("victim", &Killer::victim);
        types.Register<FixedPressWatcher>("FixedPressWatcher");
        types.Register<Waiter>("Waiter");
        types.Register<Sealed>("Sealed");
        types.Register<Stepper>("Stepper").Operation("Hop", &Stepper::Hop);
        types.Register<Host>("Host");
        g_calls = &calls;
        scratch = std::make_unique<testsupport::ScratchWorld>(types, "cf_world_");
        world = scratch->world.get();
    }
    void TearDown() override {
        scratch.reset();
        g_calls = nullptr;
    }
    void WriteFile(const std::string& rel, const std::string& text) { scratch->WriteFile(rel, text); }
    void Frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) {
            world->input().BeginFrame();
            world->RunFrame(dt);
        }
    }
};

TEST_F(WorldTest, StartsFollowExecutionOrderAfterCreation) {
    WriteFile("scenes/S.json", R"({
      "executionOrder": {"Early": -10},
      "entities": [
        {"name": "a", "components": [{"type": "Recorder", "label": "late"}]},
        {"name": "b", "components": [{"type": "Early", "label": "early"}]}
      ]})");
    world->LoadSceneNow("S");
    EXPECT_EQ(calls, (std::vector<std::string>{"early.create", "early.enable", "late.create", "late.enable"}));
    calls.clear();
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"early.start", "late.start"}));
}

TEST_F(WorldTest, RoutinesStandStillAtTimeScaleZeroAndEndWithTheirOwner) {
    Entity* e = world->CreateEntity("w");
    auto* w = world->AddComponent<Waiter>(*e);
    w->StartRoutine(w->Wait(0.1f));
    EXPECT_EQ(w->log, (std::vector<std::string>{"begin"}));  // first step at once
    world->SetTimeScale(0);
    Frames(30);
    EXPECT_EQ(w->log.size(), 1u);
    world->SetTimeScale(1);
    Frames(6);  // 0.1 s at 60 frames a second
    EXPECT_EQ(w->log, (std::vector<std::string>{"begin", "after"}));
    world->Destroy(e);
    EXPECT_EQ(world->RoutineCount(), 0u);
    Frames(2);  // nothing resumes a routine whose owner is gone (ASan would see it)
}

TEST_F(WorldTest, DestroyDuringAFrameEmptiesHandlesAtOnceAndStopsCallbacks) {
    Entity* victim = world->CreateEntity("victim");
    auto* rec = world->AddComponent<Recorder>(*victim);
    Entity* child = world->CreateEntity("child", victim);
    Ref<Entity> childRef = child;
    Ref<Recorder> recRef = rec;
    Entity* k = world->CreateEntity("killer");
    // The killer runs first in the frame and destroys the recorder before its own frame hook.
    auto* killer = world->AddComponent<Killer>(*k);
    killer->victim = victim;
    Frames(1);
    EXPECT_FALSE(recRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(world->FindByName("victim"), nullptr);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "r.destroy"), calls.end());
    Frames(3);
}

// A caller outside the frame that destroys and makes objects by the thousand (a script replacing
// the piece line after line) keeps only about what lives, not everything it ever destroyed.
TEST_F(WorldTest, DestroyedObjectsAreFreedBetweenFramesOnceTheyPileUp) {
    Entity* keep = world->CreateEntity("keep");
    world->AddComponent<Recorder>(*keep);
    std::size_t most = 0;
    for (int i = 0; i < 10000; ++i) {
        Entity* piece = world->CreateEntity("piece");
        world->CreateEntity("cell", piece);
        world->AddComponent<Recorder>(*piece);
        world->Destroy(piece);
        world->ReclaimBetweenFrames();
        most = std::max(most, world->entities().size());
    }
    EXPECT_LT(most, 1000u);
    EXPECT_EQ(world->FindByName("keep"), keep);
    Frames(1);
    EXPECT_EQ(world->entities().size(), 1u);
}

TEST_F(WorldTest, TemplateCopiesPointIntoTheCopy) {
    WriteFile("pieces/P.json", R"({"id": "P", "entity": {"name": "Piece", "components": [
        {"type": "Recorder", "label": "root", "other": "@cell", "peer": "@cell"}],
      "children": [{"name": "Cell", "id": "cell", "position": [1, 0],
        "components": [{"type": "Recorder", "label": "cell", "other": "@outside"}]}]}})");
    WriteFile("scenes/S.json", R"({"templates": ["pieces/P.json"], "entities": [
        {"name": "Outside", "id": "outside"},
        {"name": "Holder", "components": [{"type": "Recorder", "label": "holder", "other": "@P"}]}]})");
    world->LoadSceneNow("S");
    auto* holder = world->FindByName("Holder")->GetComponent<Recorder>();
    const Entity* templ = holder->other.get();
    ASSERT_NE(templ, nullptr);
    EXPECT_TRUE(templ->isTemplate());
    EXPECT_EQ(world->FindByName("Piece"), nullptr);  // templates are not in the scene

    Entity* copy = world->Instantiate(*templ, {4, 20, 0}, 0);
    EXPECT_EQ(copy->name(), "Piece(Clone)");
    Entity* cell = copy->children().at(0);
    EXPECT_EQ(cell->name(), "Cell");
    EXPECT_EQ(cell->Position(), Vec3(5, 20, 0));
    auto* root = copy->GetComponent<Recorder>();
    EXPECT_EQ(root->other.get(), cell);
    EXPECT_EQ(root->peer.get(), cell->GetComponent<Recorder>());
    EXPECT_EQ(cell->GetComponent<Recorder>()->other.get(), world->FindByName("Outside"));
}

TEST_F(WorldTest, SceneLoadsWaitForTheFrameEndAndKeepSurvivors) {
    WriteFile("scenes/A.json", R"({"entities": [{"name": "keep", "survivesLoads": true}, {"name": "gone"}]})");
    WriteFile("scenes/B.json", R"({"entities": [{"name": "fresh"}]})");
    world->LoadSceneNow("A");
    world->LoadScene("B");
    EXPECT_NE(world->FindByName("gone"), nullptr);  // still there until the frame ends
    Frames(1);
    EXPECT_EQ(world->SceneName(), "B");
    EXPECT_EQ(world->FindByName("gone"), nullptr);
    EXPECT_NE(world->FindByName("keep"), nullptr);
    EXPECT_NE(world->FindByName("fresh"), nullptr);
    world->LoadScene("Nowhere");
    Frames(1);
    EXPECT_EQ(world->SceneName(), "B");
    EXPECT_EQ(world->log().Lines().back(), "scene 'Nowhere' does not exist; staying in 'B'");
}

TEST_F(WorldTest, BadSceneFilesNameTheFileAndThePlace) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"entities": [{"name": "a", "components": [{"type": "Nope"}]}]})", "S.json: entities[0].components[0]: unknown component type 'Nope'"},
        {R"({"entities": [{"name": "a", "components": [{"type": "Recorder", "labl": "x"}]}]})", "Recorder has no field 'labl'"},
        {R"({"entities": [{"name": "a", "components": [{"type": "Recorder", "label": 3}]}]})", "entities[0].components[0].label: expected a text"},
        {R"({"entities": [{"name": "a", "components": [{"type": "Recorder", "other": "@zz"}]}]})", "nothing is called '@zz'"},
        {R"({"entities": [{"name": "a", "components": [{"type": "Button", "onClick": [{"target": "@a", "type": "Recorder", "operation": "Pong"}]}, {"type": "Recorder"}]}]})", "Recorder has no operation 'Pong'"},
        {"{\"entities\": [\n  {\"name\": }]}", "S.json:2:"},
    };
    for (const auto& c : cases) {
        WriteFile("scenes/S.json", c.text);
        try {
            world->LoadSceneNow("S");
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(world->FindByName("a"), nullptr);  // nothing half-built stays behind
    }
}

TEST_F(WorldTest, RayCastsSeeOnlyLiveSimulatedColliders) {
    auto box = [&](const char* name, Vec3 at) {
        Entity* e = world->CreateEntity(name);
        e->SetPosition(at);
        world->AddComponent<Body>(*e);
        return world->AddComponent<BoxCollider>(*e);
    };
    BoxCollider* a = box("a", {2, 0, 0});
    BoxCollider* b = box("b", {0, 0, 0});
    auto hit = [&](Vec2 o, Vec2 d, float len) {
        BoxCollider* c = world->physics().RayCast(o, d, len);
        return c ? c->entity().name() : std::string("none");
    };
    EXPECT_EQ(hit({0, 0}, {1, 0}, 1), "b");      // starts inside b
    EXPECT_EQ(hit({1, 0}, {1, 0}, 1), "a");      // reaches a's edge at 1.5
    EXPECT_EQ(hit({1, 0}, {1, 0}, 0.4f), "none"); // too short
    b->entity().GetComponent<Body>()->simulated = false;
    EXPECT_EQ(hit({0, 0}, {1, 0}, 1), "none");
    EXPECT_EQ(hit({0, 0}, {1, 0}, 2), "a");
    a->SetEnabled(false);
    EXPECT_EQ(hit({0, 0}, {1, 0}, 2), "none");
    EXPECT_EQ(hit({0, 1}, {0, -1}, 1), "none");
}

TEST_F(WorldTest, TriggerContactsBeginStayAndEndAfterFixedSteps) {
    Entity* t = world->CreateEntity("trigger");
    world->AddComponent<Recorder>(*t)->label = "t";
    world->AddComponent<BoxCollider>(*t)->isTrigger = true;
    Entity* o = world->CreateEntity("other");
    o->SetPosition({5, 0, 0});
    world->AddComponent<BoxCollider>(*o);
    Frames(2);  // one fixed step, apart
    EXPECT_TRUE(calls.empty() || calls.back().find("begin") == std::string::npos);
    calls.clear();
    o->SetPosition({0.5f, 0, 0});
    Frames(3);  // fixed steps at 0.04 and 0.06
    o->SetPosition({5, 0, 0});
    Frames(2);
    std::vector<std::string> contacts;
    for (auto& c : calls)
        if (c.rfind("t.", 0) == 0) contacts.push_back(c);
    ASSERT_GE(contacts.size(), 3u);
    EXPECT_EQ(contacts.front(), "t.begin:other");
    EXPECT_EQ(contacts[1], "t.stay:other");
    EXPECT_EQ(contacts.back(), "t.end:other");
}

TEST_F(WorldTest, APressInAFrameWithoutAFixedStepReachesTheNextFixedStep) {
    InputMap map;
    map.buttons["Go"] = {Key::G};
    world->input().SetMap(map);
    Entity* e = world->CreateEntity("w");
    auto* watcher = world->AddComponent<FixedPressWatcher>(*e);
    Frames(1);  // 1/60 s: no fixed step yet
    // A short frame (no fixed step) in which the key goes down and up again.
    world->input().BeginFrame();
    world->input().SetKey(Key::G, true);
    world->input().SetKey(Key::G, false);
    world->RunFrame(0.001);
    EXPECT_EQ(watcher->seen, 0);
    Frames(2);
    EXPECT_EQ(watcher->seen, 1);  // seen once, not once per later step
    Frames(5);
    EXPECT_EQ(watcher->seen, 1);
}

TEST_F(WorldTest, RepeatingCallsRunByNameOnGameTime) {
    Entity* e = world->CreateEntity("r");
    auto* r = world->AddComponent<Recorder>(*e);
    calls.clear();
    r->CallRepeating("Ping", 0.5f, 1.0f);
    auto pings = [&] { return std::count(calls.begin(), calls.end(), "r.ping"); };
    Frames(29);
    EXPECT_EQ(pings(), 0);
    Frames(1);
    EXPECT_EQ(pings(), 1);
    Frames(60);
    EXPECT_EQ(pings(), 2);
    world->SetTimeScale(0);
    Frames(200);
    EXPECT_EQ(pings(), 2);
}

}  // namespace

namespace {

// Every change that can change what a search by name, tag, activity or type finds moves the
// lookup count; a move alone, or a rename to the same name, does not.
TEST_F(WorldTest, TheLookupCountMovesWithEveryChangeASearchCouldSee) {
    Entity* parent = world->CreateEntity("parent");
    Entity* e = world->CreateEntity("e", parent);
    const struct {
        const char* what;
        std::function<void()> change;
        bool moves;
    } cases[] = {
        {"create", [&] { world->CreateEntity("x"); }, true},
        {"rename", [&] { e->SetName("f"); }, true},
        {"same name", [&] { e->SetName("f"); }, false},
        {"retag", [&] { e->SetTag("t"); }, true},
        {"same tag", [&] { e->SetTag("t"); }, false},
        {"switch off", [&] { e->SetActive(false); }, true},
        {"switch on", [&] { e->SetActive(true); }, true},
        {"parent off", [&] { parent->SetActive(false); }, true},
        {"re-parent out of the off parent", [&] { e->SetParent(nullptr, true); }, true},
        {"move", [&] { e->SetPosition({3, 4, 0}); }, false},
        {"component", [&] { world->AddComponent<Recorder>(*e); }, true},
        {"copy", [&] { world->Instantiate(*e, {0, 0, 0}, 0); }, true},
        {"destroy", [&] { world->Destroy(e); }, true},
    };
    for (const auto& c : cases) {
        const std::uint64_t before = world->LookupCount();
        c.change();
        EXPECT_EQ(world->LookupCount() != before, c.moves) << c.what;
    }
}

TEST_F(WorldTest, ComponentsAreFoundByTheirClassAsACastWouldFindThem) {
    Entity* root = world->CreateEntity("root");
    Entity* child = world->CreateEntity("child", root);
    auto* early = world->AddComponent<Early>(*root);
    auto* sealed = world->AddComponent<Sealed>(*root);
    auto* recorder = world->AddComponent<Recorder>(*root);
    auto* childSealed = world->AddComponent<Sealed>(*child);
    // The first component that is one, a derived class included; none of a class it lacks.
    EXPECT_EQ(root->GetComponent<Recorder>(), early);
    EXPECT_EQ(root->GetComponent<Early>(), early);
    EXPECT_EQ(root->GetComponent<Sealed>(), sealed);
    EXPECT_EQ(child->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(sealed->GetComponent<Early>(), early);
    std::vector<Sealed*> all;
    root->GetComponentsInChildren(all);
    EXPECT_EQ(all, (std::vector<Sealed*>{sealed, childSealed}));
    // The world's search by class takes the class itself, not those derived from it.
    EXPECT_EQ(world->FindComponent<Recorder>(), recorder);
    EXPECT_EQ(world->FindComponents<Sealed>(), (std::vector<Sealed*>{sealed, childSealed}));
    // A copy's components are of the same classes, and found on the copy.
    Entity* copy = world->Instantiate(*root, {1, 0, 0}, 0);
    ASSERT_NE(copy, nullptr);
    Sealed* copied = copy->GetComponent<Sealed>();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, sealed);
    EXPECT_EQ(&copied->entity(), copy);
    EXPECT_EQ(copy->GetComponent<Recorder>(), copy->GetComponent<Early>());
    EXPECT_EQ(types.Find<Sealed>(), &sealed->type());
}

TEST_F(WorldTest, AnInterfaceIsFoundOnTheFirstActiveComponentThatProvidesIt) {
    EXPECT_EQ(world->FindComponentOfKind<Greeter>(), nullptr);
    Entity* hidden = world->CreateEntity("hidden");
    world->AddComponent<Host>(*hidden)->name = "hidden";
    hidden->SetActive(false);
    Entity* plain = world->CreateEntity("plain");
    world->AddComponent<Sealed>(*plain);
    Entity* first = world->CreateEntity("first");
    world->AddComponent<Sealed>(*first);
    auto* host = world->AddComponent<Host>(*first);
    Entity* second = world->CreateEntity("second");
    world->AddComponent<Host>(*second)->name = "second";
    // Past the inactive object and the component that is none, in creation order.
    Greeter* found = world->FindComponentOfKind<Greeter>();
    ASSERT_EQ(found, static_cast<Greeter*>(host));
    EXPECT_EQ(found->Hello(), "host");
    EXPECT_EQ(first->GetComponent<Greeter>(), static_cast<Greeter*>(host));
    EXPECT_EQ(plain->GetComponent<Greeter>(), nullptr);
    world->Destroy(first);
    EXPECT_EQ(world->FindComponentOfKind<Greeter>()->Hello(), "second");
}

TEST_F(WorldTest, AFieldAddedToARegisteredTypeLoadsFromSceneData) {
    // Another layer binds a field of a type registered before it.
    types.Extend<Sealed>();
    types.Extend<Host>().Field("name", &Host::name);
    EXPECT_NE(types.Find<Host>()->Field("name"), nullptr);
    WriteFile("scenes/S.json", R"({"entities": [{"name": "h", "components": [{"type": "Host", "name": "from data"}]}]})");
    world->LoadSceneNow("S");
    EXPECT_EQ(world->FindComponent<Host>()->name, "from data");
    TypeRegistry empty;
    EXPECT_THROW(empty.Extend<Host>(), std::logic_error);
}

TEST_F(WorldTest, AServiceAddedLaterIsFoundAfterAnEarlierSearchFoundNone) {
    EXPECT_EQ(world->Service<Pulse>(), nullptr);
    auto pulse = std::make_unique<Pulse>();
    Pulse* p = pulse.get();
    world->AddService(std::move(pulse));
    EXPECT_EQ(world->Service<Pulse>(), p);
    EXPECT_EQ(world->Service<FrameService>(), p);
    EXPECT_EQ(world->Service<OtherPulse>(), nullptr);
    auto other = std::make_unique<OtherPulse>();
    OtherPulse* o = other.get();
    world->AddService(std::move(other));
    EXPECT_EQ(world->Service<OtherPulse>(), o);
    EXPECT_EQ(world->Service<FrameService>(), p);  // still the first added
}

}  // namespace

namespace {

// A frame that moved something, and so asked for a picture, is drawn then; what follows is idle
// until the next deadline, whether a component's own timer or a timed call keeps it.
TEST_F(WorldTest, AFrameThatAskedForAPictureIsIdleUntilTheNextDeadline) {
    struct Way {
        const char* what;
        bool ownTimer;
    };
    for (const Way way : {Way{"its own timer", true}, Way{"a timed call", false}}) {
        SCOPED_TRACE(way.what);
        scratch = std::make_unique<testsupport::ScratchWorld>(types, "cf_world_");
        world = scratch->world.get();
        Entity* e = world->CreateEntity("stepper");
        auto* stepper = world->AddComponent<Stepper>(*e);
        if (way.ownTimer) stepper->next = 0.25;
        else stepper->next = 1e9, stepper->CallRepeating("Hop", 0.25f, 0.25f);
        Frames(1);
        world->TakeRedraw();
        long moves = 0;
        for (int f = 1; f < 50; ++f) {
            const float x = e->Position().x;
            Frames(1);
            const bool asked = world->TakeRedraw();
            EXPECT_EQ(asked, e->Position().x != x) << "frame " << f;
            if (!asked) continue;
            ++moves;
            const auto idle = world->IdleSeconds();
            ASSERT_TRUE(idle.has_value());
            // The next step is a quarter second after this one, less the part of a frame by which
            // this frame passed the step's time.
            EXPECT_GT(*idle, 0.25 - 1.0 / 60 - 1e-3) << "frame " << f;
            EXPECT_LE(*idle, 0.25) << "frame " << f;
        }
        EXPECT_EQ(moves, 3);
    }
}

}  // namespace
