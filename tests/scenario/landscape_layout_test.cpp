// The Game and Menu scenes on wide screens: the landscape layout the headless --screen picks, as
// the window does, and the game it must leave alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ui/ScreenLayout.h"
#include "engine/ui/Ui.h"
#include "platform/common/DrawList.h"
#include "scenario/Scenario.h"

namespace {
using eng::Orientation;
using eng::Vec2;
using eng::Vec3;

struct Rect {
    std::string name;
    const eng::Entity* parent;
    float x0, y0, x1, y1;
};

// Every on-screen element of the scene, shown or not, as a canvas rectangle.
std::vector<Rect> Elements(eng::World& w, bool buttonsOnly) {
    std::vector<Rect> out;
    for (eng::Entity* e : w.entities()) {
        const auto* rect = e->alive() && !e->isTemplate() ? e->GetComponent<eng::UiRect>() : nullptr;
        if (!rect || (buttonsOnly && !e->GetComponent<eng::Button>())) continue;
        const Vec3 c = e->Position();
        const float s = e->LossyScale();
        out.push_back({e->name(), e->parent(), c.x - rect->size.x * s / 2, c.y - rect->size.y * s / 2, c.x + rect->size.x * s / 2,
                       c.y + rect->size.y * s / 2});
    }
    return out;
}

headless::Options On(const char* scene, int width, int height) {
    auto o = scenario::GameOptions(5);
    o.scene = scene;
    o.screenWidth = width;
    o.screenHeight = height;
    return o;
}

TEST(LandscapeLayout, WideScreensShowTheFieldAtFullHeightInTheMiddleWithLargerCells) {
    for (const auto& [sw, sh] : {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{2560, 1440}, std::pair{1024, 768},
                                 std::pair{1920, 1200}, std::pair{2340, 1080}}) {
        SCOPED_TRACE(std::to_string(sw) + "x" + std::to_string(sh));
        auto s = scenario::Start("", On("Game", sw, sh));
        s->Run(2);
        eng::World& w = s->world();
        ASSERT_EQ(w.layout().shown(), Orientation::Landscape);
        const Vec2 canvas = w.layout().Canvas();
        EXPECT_GT(canvas.x, canvas.y);
        const auto* cam = w.FindByTag("MainCamera")->GetComponent<eng::Camera>();

        // The field (ten columns, 22 rows) takes 85 % of the height and stands in the middle, with
        // the spawn rows a new piece comes down through above it up to the screen's top edge.
        const Vec2 low = cam->WorldToCanvas({-0.5f, -0.5f, 0});
        const Vec2 high = cam->WorldToCanvas({9.5f, 24.5f, 0});
        EXPECT_GE(low.y, 0);
        EXPECT_LE(high.y, canvas.y);
        EXPECT_GE(cam->WorldToCanvas({9.5f, 21.5f, 0}).y - low.y, 0.85f * canvas.y);
        EXPECT_NEAR((low.x + high.x) / 2, canvas.x / 2, 1);
        // A cell is bigger on this screen than in the portrait layout, which a wide screen fits by its height.
        const float landscapeCell = cam->pixelsPerUnit * std::min(sw / canvas.x, sh / canvas.y);
        const float portraitCell = 60 * std::min(sw / 1080.0f, sh / 1920.0f);
        EXPECT_GT(landscapeCell, 1.1f * portraitCell);

        // NEXT and HOLD stand right of the field round the world's preview and hold slots, which the
        // layout does not move; the numbers stand left of it.
        auto centre = [&](const char* name) { return w.FindByName(name)->Position(); };
        for (const auto& [box, slot] : {std::pair{"QueueBox", "Queue1"}, std::pair{"HoldBox", "HoldSlot"}}) {
            const Vec2 at = cam->WorldToCanvas(centre(slot));
            EXPECT_NEAR(centre(box).x, at.x, 1) << box;
            EXPECT_NEAR(centre(box).y, at.y, 1) << box;
            EXPECT_GT(at.x, high.x) << box;
        }
        for (const char* name : {"ScoreLabel", "BestLabel", "LevelLabel", "LinesLabel"}) EXPECT_LT(centre(name).x, low.x) << name;
    }
}

TEST(LandscapeLayout, EveryElementFitsTheLandscapeCanvasAndNoTwoButtonsOverlap) {
    for (const char* scene : {"Game", "Menu", "Reduced"}) {
        SCOPED_TRACE(scene);
        auto s = scenario::Start("", On(scene, 1280, 720));
        s->Run(2);
        eng::World& w = s->world();
        ASSERT_EQ(w.layout().shown(), Orientation::Landscape);
        const Vec2 canvas = w.layout().Canvas();
        for (const Rect& r : Elements(w, false)) {
            EXPECT_GE(r.x0, -0.5f) << r.name;
            EXPECT_GE(r.y0, -0.5f) << r.name;
            EXPECT_LE(r.x1, canvas.x + 0.5f) << r.name;
            EXPECT_LE(r.y1, canvas.y + 0.5f) << r.name;
        }
        // Buttons of one panel (or of none) must not cover each other; a shade over the whole
        // canvas (the game-over panel's, which takes every press outside its card) is meant to.
        const auto buttons = Elements(w, true);
        const auto shade = [&](const Rect& r) { return r.x0 <= 0.5f && r.y0 <= 0.5f && r.x1 >= canvas.x - 0.5f && r.y1 >= canvas.y - 0.5f; };
        for (std::size_t i = 0; i < buttons.size(); ++i)
            for (std::size_t j = i + 1; j < buttons.size(); ++j) {
                const Rect& a = buttons[i];
                const Rect& b = buttons[j];
                if (a.parent != b.parent || shade(a) || shade(b)) continue;
                const bool apart = a.x1 <= b.x0 || b.x1 <= a.x0 || a.y1 <= b.y0 || b.y1 <= a.y0;
                EXPECT_TRUE(apart) << a.name << " overlaps " << b.name;
            }
    }
}

TEST(LandscapeLayout, TheMenusStoreNoticeRunsOverNoButton) {
    // The notice shows only when the best score cannot be kept; its line may take its box's width.
    for (const auto& [sw, sh] : {std::pair{1080, 1920}, std::pair{1280, 720}}) {
        auto s = scenario::Start("", On("Menu", sw, sh));
        s->Run(1);
        const auto elements = Elements(s->world(), false);
        const auto notice = std::find_if(elements.begin(), elements.end(), [](const Rect& r) { return r.name == "StoreNotice"; });
        ASSERT_NE(notice, elements.end());
        for (const common::ScreenElement& e : common::ScreenElements(s->world())) {
            if (!e.entity->GetComponent<eng::Button>()) continue;
            const Vec2 c = e.entity->Position().xy();
            const float hw = e.rect->size.x * e.entity->LossyScale() / 2, hh = e.rect->size.y * e.entity->LossyScale() / 2;
            const bool apart = notice->x1 <= c.x - hw || c.x + hw <= notice->x0 || notice->y1 <= c.y - hh || c.y + hh <= notice->y0;
            EXPECT_TRUE(apart) << sw << "x" << sh << ": over " << e.entity->name();
        }
    }
}

TEST(LandscapeLayout, TheGamePlaysTheSameInBothLayoutsAndAcrossSwitchesDuringPlay) {
    const std::string script =
        "30 press MoveLeft\n40 release MoveLeft\n60 tap Rotate\n90 press FastDrop\n200 release FastDrop\n"
        "260 tap Hold\n300 press MoveRight\n330 release MoveRight\n400 press FastDrop\n560 release FastDrop\n";
    auto dumpAt = [&](int sw, int sh, bool switching) {
        auto s = scenario::Start(script, On("Game", sw, sh));
        for (int f = 0; f < 700; f += 50) {
            if (switching) {
                const bool wide = (f / 50) % 2 == 1;
                s->world().layout().SetScreen(wide ? 1920 : 1080, wide ? 1080 : 1920);
            }
            s->Run(50);
        }
        return s->Dump();
    };
    const auto portrait = dumpAt(1080, 1920, false);
    EXPECT_EQ(portrait["game"], dumpAt(1280, 720, false)["game"]);
    EXPECT_EQ(portrait, dumpAt(1920, 1080, false));
    EXPECT_EQ(portrait, dumpAt(1080, 1920, true));
}

TEST(LandscapeLayout, PortraitScreensKeepTheSceneFilesLayoutAndSwitchingBackRestoresIt) {
    // Every element's rectangle and the camera as the scene file has them (a phone's screen).
    auto picture = [](eng::World& w) {
        std::vector<std::string> out;
        for (const Rect& r : Elements(w, false))
            out.push_back(r.name + " " + std::to_string(r.x0) + " " + std::to_string(r.y0) + " " + std::to_string(r.x1) +
                          " " + std::to_string(r.y1));
        const auto* cam = w.FindByTag("MainCamera")->GetComponent<eng::Camera>();
        const Vec3 at = cam->entity().Position();
        out.push_back("camera " + std::to_string(at.x) + " " + std::to_string(at.y) + " " + std::to_string(cam->pixelsPerUnit));
        return out;
    };
    for (const char* scene : {"Game", "Menu"}) {
        SCOPED_TRACE(scene);
        auto phone = scenario::Start("", On(scene, 1080, 1920));
        phone->Run(1);
        const auto expected = picture(phone->world());
        for (const auto& [sw, sh] : {std::pair{720, 1280}, std::pair{1440, 2560}}) {
            auto s = scenario::Start("", On(scene, sw, sh));
            s->Run(1);
            EXPECT_EQ(s->world().layout().shown(), Orientation::Portrait);
            EXPECT_EQ(s->world().layout().Canvas(), (Vec2{1080, 1920}));
            EXPECT_EQ(picture(s->world()), expected) << sw << "x" << sh;
        }
        auto turned = scenario::Start("", On(scene, 1280, 720));
        turned->Run(1);
        EXPECT_NE(picture(turned->world()), expected);
        // Back on a tall screen, and a frame later (what the game places itself, such as the
        // keyboard focus's frame, follows its button within a frame), as on the phone.
        turned->world().layout().SetScreen(1080, 1920);
        turned->Run(1);
        phone->Run(1);
        const auto back = picture(turned->world()), again = picture(phone->world());
        ASSERT_EQ(back.size(), again.size());
        for (std::size_t i = 0; i < back.size(); ++i) EXPECT_EQ(back[i], again[i]) << "after a switch back";
    }
}

}  // namespace
