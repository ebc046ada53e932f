// The frame hooks of a run of one final class are called by that class's own loop: it must call
// the same components in the same order as the plain virtual calls do, while hooks destroy,
// switch off and add components in the middle of the run.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineTypes.h"
#include "engine/core/World.h"
#include "support/ScratchWorld.h"

namespace {

using namespace eng;

std::vector<std::string>* g_log = nullptr;

// What one stepper does in its hooks; the same for the final and the open class.
struct StepScript {
    std::string label;
    Ref<Entity> destroy;    // destroyed in the first fixed step
    Ref<Component> disable;  // switched off in the first frame hook
    bool spawn = false;     // adds a stepper in the first fixed step
    int fixed = 0, frames = 0;
};

// The hooks, shared by a final and an open class: only how the world calls them differs.
template <class Self>
class Stepper : public Component {
public:
    StepScript script;
    void OnFixedStep() override {
        g_log->push_back("fixed " + script.label);
        if (script.fixed++ == 0) {
            if (script.destroy) world().Destroy(script.destroy.get());
            if (script.spawn) world().template AddComponent<Self>(*world().CreateEntity("late"))->script.label = "late";
        }
    }
    void OnFrame() override {
        g_log->push_back("frame " + script.label);
        if (script.frames++ == 0 && script.disable) script.disable->SetEnabled(false);
    }
    void OnAfterFrame() override { g_log->push_back("after " + script.label); }
};

class FinalStepper final : public Stepper<FinalStepper> {};
class OpenStepper : public Stepper<OpenStepper> {};

// Another class in the middle of the run ends it.
class Between : public Component {
public:
    void OnFixedStep() override { g_log->push_back("fixed between"); }
};

template <class S>
std::vector<std::string> RunScenario() {
    TypeRegistry types;
    RegisterEngineTypes(types);
    types.Register<S>("Stepper");
    types.Register<Between>("Between");
    std::vector<std::string> log;
    g_log = &log;
    {
        testsupport::ScratchWorld scratch(types, "cf_phase_run_");
        World& w = *scratch.world;
        std::vector<S*> s;
        for (int i = 0; i < 6; ++i) {
            if (i == 3) w.AddComponent<Between>(*w.CreateEntity("between"));
            s.push_back(w.AddComponent<S>(*w.CreateEntity(std::string(1, 's').append(std::to_string(i)))));
            s.back()->script.label = std::to_string(i);
        }
        s[0]->script.spawn = true;
        s[1]->script.destroy = &s[2]->entity();  // later in the same run
        s[4]->script.destroy = &s[0]->entity();  // earlier: already called
        s[1]->script.disable = s[5];
        for (int frame = 0; frame < 2; ++frame) {
            log.push_back("-");
            w.input().BeginFrame();
            w.RunFrame(0.02);
        }
    }
    g_log = nullptr;
    return log;
}

TEST(PhaseRun, AFinalClassesRunCallsWhatVirtualCallsWouldInTheSameOrder) {
    const std::vector<std::string> expected = {
        "-",
        "fixed 0", "fixed 1", "fixed between", "fixed 3", "fixed 4", "fixed 5",
        "frame 1", "frame 3", "frame 4",
        "after 1", "after 3", "after 4",
        "-",
        "fixed 1", "fixed between", "fixed 3", "fixed 4", "fixed late",
        "frame 1", "frame 3", "frame 4", "frame late",
        "after 1", "after 3", "after 4", "after late",
    };
    EXPECT_EQ(RunScenario<OpenStepper>(), expected);
    EXPECT_EQ(RunScenario<FinalStepper>(), expected);
}

}  // namespace
