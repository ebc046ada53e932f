// What the wide screens' layouts put over the game: the house banner, which must leave the field
// and every control in sight, and the pause screen's shade. The phone's layout keeps both as
// they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scenario.h"
#include "engine/ui/ScreenLayout.h"
#include "engine/ui/Ui.h"
#include "platform/common/AdOverlay.h"
#include "platform/common/DrawList.h"
#include "platform/common/PointerRouter.h"

namespace {
using eng::Vec2;

struct Box {
    float x0, y0, x1, y1;  // canvas units, y up
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool Covers(Vec2 canvas) const { return x0 <= 0.5f && y0 <= 0.5f && x1 >= canvas.x - 0.5f && y1 >= canvas.y - 0.5f; }
};

Box OfItem(const common::DrawItem& i, float canvasHeight) { return {i.x, canvasHeight - i.y - i.h, i.x + i.w, canvasHeight - i.y}; }

// The menu, then a game started from it (the ad object lives in the menu and stays), on a screen
// of w x h, run until the banner has loaded.
std::unique_ptr<app::HeadlessSession> FromTheMenu(int w, int h, const std::string& script) {
    auto o = scenario::GameOptions(5);
    o.scene = "Menu";
    o.screenWidth = w;
    o.screenHeight = h;
    return scenario::Start(script, o);
}

// The strip of the banner, the first thing the ads add over the scene's picture.
Box BannerStrip(eng::World& w) {
    common::DrawList list = common::BuildDrawList(w, nullptr);
    const std::size_t scene = list.items.size();
    common::AddAds(w, nullptr, list);
    if (list.items.size() == scene) {
        ADD_FAILURE() << "no banner on screen";
        return {};
    }
    return OfItem(list.items[scene], list.canvas.y);
}

void ExpectTheBannerCoversNothingOfTheGame(eng::World& w, const std::string& where) {
    const Vec2 canvas = w.layout().Canvas();
    const Box strip = BannerStrip(w);
    EXPECT_GE(strip.x0, 0) << where;
    EXPECT_LE(strip.x1, canvas.x) << where;
    EXPECT_GE(strip.y0, 0) << where;
    for (const common::ScreenElement& e : common::ScreenElements(w)) {
        const Vec2 c = e.entity->Position().xy();
        const float s = e.entity->LossyScale();
        const Box r{c.x - e.rect->size.x * s / 2, c.y - e.rect->size.y * s / 2, c.x + e.rect->size.x * s / 2,
                    c.y + e.rect->size.y * s / 2};
        if (r.Covers(canvas)) continue;  // a shade over everything
        EXPECT_FALSE(strip.Overlaps(r)) << where << ": the banner covers " << e.entity->name();
    }
    if (const eng::Entity* cam = w.FindByTag("MainCamera"); cam && w.FindByName("Board")) {
        const auto* camera = cam->GetComponent<eng::Camera>();
        // Every cell of the field, the spawn rows above it included.
        const Vec2 low = camera->WorldToCanvas({-0.5f, -0.5f, 0}), high = camera->WorldToCanvas({9.5f, 29.5f, 0});
        EXPECT_FALSE(strip.Overlaps({low.x, low.y, high.x, high.y})) << where << ": the banner covers the field";
    }
}

TEST(LandscapeAds, OnAWideScreenTheBannerCoversNoFieldCellAndNoControlInTheMenuOrInPlay) {
    for (const auto& [sw, sh] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
        for (const bool touched : {false, true}) {
            const std::string where = std::to_string(sw) + "x" + std::to_string(sh) + (touched ? " after a touch" : "");
            auto s = FromTheMenu(sw, sh, "200 click PlayButton\n");
            if (touched) s->world().layout().TouchSeen();  // the touch controls show
            s->Run(150);
            ASSERT_EQ(s->Dump()["scene"], "Menu");
            ASSERT_EQ(s->world().layout().shown(), eng::Orientation::Landscape);
            ExpectTheBannerCoversNothingOfTheGame(s->world(), where + " menu");
            s->Run(250);
            ASSERT_EQ(s->Dump()["scene"], "Game");
            ASSERT_TRUE(s->Dump()["ads"]["banner"]["shown"].get<bool>());
            ExpectTheBannerCoversNothingOfTheGame(s->world(), where + " game");
        }
    }
}

TEST(LandscapeAds, OnAPhoneTheBannerStaysCentredOnTheBottomEdge) {
    auto s = FromTheMenu(1080, 1920, "200 click PlayButton\n");
    for (const int frames : {150, 250}) {
        s->Run(frames);
        const Box strip = BannerStrip(s->world());
        EXPECT_FLOAT_EQ(strip.x0, 306);
        EXPECT_FLOAT_EQ(strip.x1, 774);
        EXPECT_FLOAT_EQ(strip.y0, 0);
        EXPECT_FLOAT_EQ(strip.y1, 60);
    }
    EXPECT_EQ(s->Dump()["scene"], "Game");
}

// The pause screen dims the whole wide canvas under its card; it takes no press, so the pause
// button beside the card still continues the game. The phone's pause card alone covers the game.
TEST(LandscapePause, TheShadeCoversTheWholeWideCanvasUnderTheCardAndOnlyThere) {
    for (const auto& [sw, sh] : {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{1080, 1920}}) {
        SCOPED_TRACE(std::to_string(sw) + "x" + std::to_string(sh));
        auto o = scenario::GameOptions(5);
        o.screenWidth = sw;
        o.screenHeight = sh;
        auto s = scenario::Start("30 tap Pause\n", o);
        s->Run(40);
        eng::World& w = s->world();
        ASSERT_TRUE(scenario::Controller(w)->isPaused);
        const common::DrawList list = common::BuildDrawList(w, nullptr);
        std::size_t shade = list.items.size(), title = list.items.size(), score = list.items.size();
        for (std::size_t i = 0; i < list.items.size(); ++i) {
            const common::DrawItem& item = list.items[i];
            if (OfItem(item, list.canvas.y).Covers(list.canvas) && item.color.a > 0) shade = std::min(shade, i);
            if (item.text == "PAUSED") title = i;
            if (item.text == "SCORE") score = i;
        }
        ASSERT_LT(title, list.items.size());
        ASSERT_LT(score, list.items.size());
        if (w.layout().shown() == eng::Orientation::Portrait) {
            EXPECT_EQ(shade, list.items.size()) << "the phone's pause screen has no shade";
            continue;
        }
        ASSERT_LT(shade, title) << "a shade under the card";
        EXPECT_GT(shade, score) << "over the numbers beside the field";
        const common::DrawItem& dim = list.items[shade];
        EXPECT_GT(dim.color.a, 0.3f);
        EXPECT_LT(dim.color.a, 0.9f) << "the game still shows through";
        for (std::size_t i = shade + 1; i < title; ++i)
            EXPECT_EQ(list.items[i].sprite ? list.items[i].sprite->name : "", "panel") << "only the card between them";

        const eng::Entity* pause = w.FindByName("PauseButton");
        ASSERT_NE(pause, nullptr);
        EXPECT_EQ(common::PointerRouter::TopmostAt(w, pause->Position().xy()), pause);
    }
}

}  // namespace
