// What the player sees where: pieces in the spawn rows show whole, the field stays clear of the
// controls, the menu's star keeps off the words, and the game-over panel keeps the controls under
// it out of reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "Scenario.h"
#include "engine/ui/Ui.h"
#include "game/core/ScoreManager.h"
#include "game/core/Spawner.h"
#include "platform/common/PointerRouter.h"

namespace {

struct Box {
    float left, bottom, right, top;
    bool Overlaps(const Box& o) const { return left < o.right && o.left < right && bottom < o.top && o.bottom < top; }
};

Box ElementBox(eng::World& w, const std::string& name) {
    eng::Entity* e = w.FindByName(name);
    if (!e) throw std::runtime_error("no element " + name);
    const eng::Vec2 c = e->Position().xy();
    const eng::Vec2 size = e->GetComponent<eng::UiRect>()->size * e->LossyScale();
    return {c.x - size.x / 2, c.y - size.y / 2, c.x + size.x / 2, c.y + size.y / 2};
}

// The canvas square a world cell covers.
Box CellBox(const eng::Camera& cam, eng::Vec3 at) {
    const eng::Vec2 c = cam.WorldToCanvas(at);
    const float half = cam.pixelsPerUnit / 2;
    return {c.x - half, c.y - half, c.x + half, c.y + half};
}

TEST(Layout, EveryKindSpawnedInTheDimmedRowsShowsWholeAndTheFieldClearsTheControls) {
    scenario::Game g("");
    g.To(1);
    const auto* cam = g.world().FindComponent<eng::Camera>();
    ASSERT_NE(cam, nullptr);
    for (const auto& templ : g.world().FindComponent<game::Spawner>()->allShapes) {
        const std::string kind = templ->entity().name();
        g.session->Add(std::to_string(g.world().FramesRun()) + " spawn " + kind + "\n");
        g.To(g.world().FramesRun() + 1);
        for (const eng::Entity* c : g.piece().Cells()) {
            const Box b = CellBox(*cam, c->Position());
            EXPECT_TRUE(b.left >= 0 && b.right <= eng::kCanvasWidth && b.bottom >= 0 && b.top <= eng::kCanvasHeight)
                << kind << " has a cell at canvas (" << b.left << ".." << b.right << ", " << b.bottom << ".." << b.top << ")";
        }
    }
    const Box row0 = CellBox(*cam, {0, 0, 0});
    for (const char* control : {"LeftButton", "RightButton", "DropButton", "RotateButton", "HoldButton"})
        EXPECT_LE(ElementBox(g.world(), control).top, row0.bottom) << control << " reaches into the field";
}

TEST(Layout, TheMenuStarKeepsOffTheTitleAndTheTaglineWhileItTurns) {
    auto o = scenario::GameOptions();
    o.scene = "Menu";
    auto session = scenario::Start("", o);
    session->Run(1);
    eng::World& w = session->world();
    eng::Entity* star = w.FindByName("Star");
    ASSERT_NE(star, nullptr);
    const auto* cam = w.FindComponent<eng::Camera>();
    const eng::Vec2 c = cam->WorldToCanvas(star->Position());
    // Turning, its square sweeps the circle through its corners.
    const float reach = cam->pixelsPerUnit * star->LossyScale() * std::sqrt(2.0f) / 2;
    const Box swept{c.x - reach, c.y - reach, c.x + reach, c.y + reach};
    for (const char* words : {"Title", "Subtitle"}) EXPECT_FALSE(swept.Overlaps(ElementBox(w, words))) << words;
}

// Stacked to the top, the first piece ends the game; once its panel shows, a press on the hold or
// the pause button must not reach them, while the panel's own buttons still work.
TEST(Layout, TheGameOverPanelKeepsHoldAndPauseOutOfReach) {
    std::string stack;
    for (int y = 0; y <= 21; ++y) stack += "0 cell 4 " + std::to_string(y) + "\n0 cell 5 " + std::to_string(y) + "\n";
    scenario::Game g(stack + "0 spawn ShapeO\n1 press MoveDown\n");
    g.To(200);
    ASSERT_TRUE(g.gc->gameOver());
    ASSERT_TRUE(g.gc->gameOverPanel->activeSelf());
    eng::World& w = g.world();
    for (const char* control : {"HoldButton", "PauseButton"}) {
        const Box b = ElementBox(w, control);
        eng::Entity* hit = common::PointerRouter::TopmostAt(w, {(b.left + b.right) / 2, (b.bottom + b.top) / 2});
        EXPECT_NE(hit, w.FindByName(control)) << control << " is live over the game-over panel";
    }
    const Box again = ElementBox(w, "AgainButton");
    EXPECT_EQ(common::PointerRouter::TopmostAt(w, {(again.left + again.right) / 2, (again.bottom + again.top) / 2}),
              w.FindByName("AgainButton"));
}

TEST(Layout, BestIsPaddedLikeTheScore) {
    auto o = scenario::WithEffects();
    o.setStore = {{"highscore", 420}};
    scenario::Game g("", o);
    g.To(5);
    auto* sm = g.gc->scoreManager();
    EXPECT_EQ(sm->scoreText->text, "00000");
    EXPECT_EQ(sm->hscoreText->text, "00420");
}

}  // namespace
