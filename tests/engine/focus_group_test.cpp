// A focus group keeps its focused button only while that button is still one of its own; any
// change that takes the button out of the group hands the focus back to the group's first one.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/core/EngineTypes.h"
#include "engine/core/World.h"
#include "engine/ui/FocusGroup.h"
#include "engine/ui/Ui.h"
#include "support/ScratchWorld.h"

namespace {

using namespace eng;

// menu (the group) → first, row → picked; menu → inner (a group of its own, switched off);
// elsewhere, outside the menu.
struct Menu {
    // Owns the world and, through it, everything the raw pointers below refer to. After the
    // "destroyed" case picked points at nothing usable and may only be compared.
    std::unique_ptr<testsupport::ScratchWorld> scratch;
    World* world = nullptr;
    Entity *menu = nullptr, *first = nullptr, *row = nullptr, *picked = nullptr, *inner = nullptr, *elsewhere = nullptr;
    FocusGroup* group = nullptr;

    explicit Menu(const TypeRegistry& types) : scratch(std::make_unique<testsupport::ScratchWorld>(types, "cf_focus_")) {
        world = scratch->world.get();
        menu = world->CreateEntity("menu");
        first = MakeButton("first", menu);
        // Added after the first button, so that first comes before picked in the menu and is the
        // one the focus falls back to.
        row = world->CreateEntity("row", menu);
        picked = MakeButton("picked", row);
        inner = world->CreateEntity("inner", menu);
        // Switched off, yet it still bounds the outer group: a button moved under it no longer
        // belongs to the menu's group.
        world->AddComponent<FocusGroup>(*inner)->SetEnabled(false);
        elsewhere = world->CreateEntity("elsewhere");
        group = world->AddComponent<FocusGroup>(*menu);
    }
    Entity* MakeButton(const char* name, Entity* parent) {
        Entity* e = world->CreateEntity(name, parent);
        world->AddComponent<UiRect>(*e);
        world->AddComponent<Button>(*e);
        return e;
    }
    // No key is ever pressed, so the focus can move only through Focus or through the change under
    // test.
    void Frame() {
        world->input().BeginFrame();
        world->RunFrame(1.0 / 60);
    }
};

TEST(FocusGroup, TheFocusStaysOnlyWhileTheButtonIsStillTheGroups) {
    TypeRegistry types;
    RegisterEngineTypes(types);
    struct Case {
        const char* what;
        std::function<void(Menu&)> change;
        bool kept;
    };
    // In the cases that lose the focus, first stays usable and can take it. The sibling case
    // switches first off instead, to show that the focus on picked doesn't depend on it.
    const Case cases[] = {
        {"nothing changed", [](Menu&) {}, true},
        {"moved to another place in the menu", [](Menu& m) { m.picked->SetParent(m.menu); }, true},
        {"a sibling switched off", [](Menu& m) { m.first->SetActive(false); }, true},
        {"switched off", [](Menu& m) { m.picked->SetActive(false); }, false},
        {"its row switched off", [](Menu& m) { m.row->SetActive(false); }, false},
        {"not interactable", [](Menu& m) { m.picked->GetComponent<Button>()->interactable = false; }, false},
        {"its button switched off", [](Menu& m) { m.picked->GetComponent<Button>()->SetEnabled(false); }, false},
        {"moved into a nested group", [](Menu& m) { m.picked->SetParent(m.inner); }, false},
        {"moved out of the menu", [](Menu& m) { m.picked->SetParent(m.elsewhere); }, false},
        {"destroyed", [](Menu& m) { m.world->Destroy(m.picked); }, false},
        {"made the group's own marker", [](Menu& m) { m.group->marker = m.picked; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, because the changes are not undone.
        Menu m(types);
        m.Frame();
        ASSERT_EQ(m.group->focused(), m.first) << "a group comes up on its first button";
        // The focus has to leave first before the change; otherwise keeping it and handing it back
        // would look the same.
        m.group->Focus(m.picked);
        m.Frame();
        ASSERT_EQ(m.group->focused(), m.picked);
        c.change(m);
        // The group notices the change while a frame runs, so the result is read after one.
        m.Frame();
        EXPECT_EQ(m.group->focused(), c.kept ? m.picked : m.first);
    }
}

}  // namespace
