// The layouts on phones and tablets, upright and sideways, as a finger meets them: the picture
// takes the screen's own shape, every button is at least 48 CSS pixels each way and overlaps no
// other, and the banner keeps 32 CSS pixels from every button. Screens are given in CSS pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "Scenario.h"
#include "app/BestGameFile.h"
#include "support/UniqueSuffix.h"
#include "engine/ui/ScreenLayout.h"
#include "engine/ui/Ui.h"
#include "platform/common/AdOverlay.h"
#include "platform/common/DrawList.h"

namespace {
using eng::Vec2;

struct Box {
    std::string name;
    float x0, y0, x1, y1;  // canvas units, y up
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    // The gap between two boxes, 0 when they touch or overlap.
    float GapTo(const Box& o) const {
        const float dx = std::max({0.0f, o.x0 - x1, x0 - o.x1}), dy = std::max({0.0f, o.y0 - y1, y0 - o.y1});
        return std::hypot(dx, dy);
    }
};

struct Screen {
    int width, height;
};
const Screen kScreens[] = {{360, 640}, {390, 844}, {412, 915}, {640, 360}, {844, 390}, {768, 1024}, {1024, 768}};

std::string Named(const Screen& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

// The buttons a finger can press now: shown, and above the topmost sheet that covers the whole
// screen (a panel's shade takes every press outside its card).
std::vector<Box> Buttons(eng::World& w) {
    const Vec2 canvas = w.layout().Canvas();
    std::vector<Box> out;
    for (const common::ScreenElement& e : common::ScreenElements(w)) {
        const Vec2 c = e.entity->Position().xy();
        const float s = e.entity->LossyScale();
        const Box b{e.entity->name(), c.x - e.rect->size.x * s / 2, c.y - e.rect->size.y * s / 2,
                    c.x + e.rect->size.x * s / 2, c.y + e.rect->size.y * s / 2};
        if (b.x0 <= 0.5f && b.y0 <= 0.5f && b.x1 >= canvas.x - 0.5f && b.y1 >= canvas.y - 0.5f) {
            if (e.entity->components().size() > 2) out.clear();  // more than its rectangle and picture
            continue;
        }
        const auto* button = e.entity->GetComponent<eng::Button>();
        if (!button || !button->interactable || !button->ActiveAndEnabled()) continue;
        out.push_back(b);
    }
    return out;
}

void ExpectThumbSized(eng::World& w, const Screen& screen, const std::string& where) {
    const Vec2 canvas = w.layout().Canvas();
    // The picture has the screen's shape: nothing is left blank beside it.
    EXPECT_NEAR(canvas.x / canvas.y, static_cast<float>(screen.width) / static_cast<float>(screen.height), 0.002f) << where;
    const float unitsPerPixel = canvas.y / static_cast<float>(screen.height);
    const std::vector<Box> buttons = Buttons(w);
    ASSERT_FALSE(buttons.empty()) << where;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const Box& b = buttons[i];
        EXPECT_GE((b.x1 - b.x0) / unitsPerPixel, 48 - 1e-3) << where << ": " << b.name << " is narrow";
        EXPECT_GE((b.y1 - b.y0) / unitsPerPixel, 48 - 1e-3) << where << ": " << b.name << " is low";
        EXPECT_TRUE(b.x0 >= -0.5f && b.y0 >= -0.5f && b.x1 <= canvas.x + 0.5f && b.y1 <= canvas.y + 0.5f)
            << where << ": " << b.name << " reaches off the screen";
        for (std::size_t j = i + 1; j < buttons.size(); ++j)
            EXPECT_FALSE(b.Overlaps(buttons[j])) << where << ": " << b.name << " overlaps " << buttons[j].name;
    }
}

void ExpectTheBannerAwayFromTheButtons(eng::World& w, const Screen& screen, const std::string& where) {
    common::DrawList list = common::BuildDrawList(w, nullptr);
    const std::size_t scene = list.items.size();
    common::AddAds(w, nullptr, list);
    ASSERT_GT(list.items.size(), scene) << where << ": no banner on screen";
    const common::DrawItem& i = list.items[scene];
    const Box strip{"banner", i.x, list.canvas.y - i.y - i.h, i.x + i.w, list.canvas.y - i.y};
    const float unitsPerPixel = list.canvas.y / static_cast<float>(screen.height);
    for (const Box& b : Buttons(w))
        EXPECT_GE(strip.GapTo(b) / unitsPerPixel, 32 - 1e-3) << where << ": the banner is near " << b.name;
}

// The menu, then a game started from it (the ad object lives in the menu), on a touch screen.
std::unique_ptr<app::HeadlessSession> FromTheMenu(const Screen& s, const std::string& script) {
    auto o = scenario::GameOptions(5);
    o.scene = "Menu";
    o.screenWidth = s.width;
    o.screenHeight = s.height;
    auto session = scenario::Start(script, o);
    session->world().layout().TouchSeen();
    return session;
}

TEST(PhoneLayout, TheMenuAndItsSettingsFitTheThumbAndTheBannerKeepsAway) {
    for (const Screen& screen : kScreens) {
        auto s = FromTheMenu(screen, "");
        s->Run(150);
        ExpectThumbSized(s->world(), screen, Named(screen) + " menu");
        ExpectTheBannerAwayFromTheButtons(s->world(), screen, Named(screen) + " menu");
    }
    for (const Screen& screen : kScreens) {
        auto s = FromTheMenu(screen, "150 click SettingsButton\n");
        s->Run(152);
        ASSERT_TRUE(s->world().FindByName("SettingsPanel"));
        ExpectThumbSized(s->world(), screen, Named(screen) + " settings");
    }
    // The key-binding rows, made as the keys sheet first opens; the screen turned while it is
    // open lays them out again.
    for (const Screen& screen : kScreens) {
        auto s = FromTheMenu(screen, "150 click SettingsButton\n152 click SettingsKeys\n");
        s->Run(155);
        ASSERT_TRUE(s->world().FindByName("BindMoveLeft"));
        ExpectThumbSized(s->world(), screen, Named(screen) + " keys");
        s->world().layout().SetScreen(screen.height, screen.width);
        s->Run(157);
        ExpectThumbSized(s->world(), {screen.height, screen.width}, Named(screen) + " keys, turned");
    }
}

TEST(PhoneLayout, PlayAndPauseFitTheThumbAndTheBannerKeepsAway) {
    for (const Screen& screen : kScreens) {
        auto s = FromTheMenu(screen, "150 click PlayButton\n");
        s->Run(300);
        ASSERT_EQ(s->Dump()["scene"], "Game");
        ExpectThumbSized(s->world(), screen, Named(screen) + " play");
        ExpectTheBannerAwayFromTheButtons(s->world(), screen, Named(screen) + " play");
        s->Add(std::to_string(s->world().FramesRun()) + " click PauseButton\n");
        s->Run(2);
        ASSERT_TRUE(s->world().FindByName("PausePanel"));
        ExpectThumbSized(s->world(), screen, Named(screen) + " paused");
    }
}

TEST(PhoneLayout, TheGameOverPanelFitsTheThumb) {
    std::string stack;
    for (int y = 0; y <= 21; ++y) stack += "0 cell 4 " + std::to_string(y) + "\n0 cell 5 " + std::to_string(y) + "\n";
    for (const Screen& screen : kScreens) {
        auto o = scenario::GameOptions();
        o.screenWidth = screen.width;
        o.screenHeight = screen.height;
        auto s = scenario::Start(stack + "0 spawn ShapeO\n1 press MoveDown\n", o);
        s->world().layout().TouchSeen();
        s->Run(200);
        ASSERT_TRUE(s->world().FindByName("GameOverPanel"));
        ExpectThumbSized(s->world(), screen, Named(screen) + " game over");
    }
}

// Every text of the scene, shown now or later (a panel's, a lesson page's, a table's cells before
// they are filled), at its size in this layout: at least 12 CSS pixels. The diagnostic lines are
// the developer's, off in the game.
void ExpectReadableTexts(eng::World& w, const Screen& screen, const std::string& where) {
    const float unitsPerPixel = w.layout().Canvas().y / static_cast<float>(screen.height);
    int texts = 0;
    for (eng::Entity* e : w.entities()) {
        const auto* label = e->alive() && !e->isTemplate() ? e->GetComponent<eng::Label>() : nullptr;
        if (!label || e->name().rfind("Diagnostic", 0) == 0) continue;
        ++texts;
        EXPECT_GE(label->fontSize * e->LossyScale() / unitsPerPixel, 12 - 1e-3) << where << ": " << e->name();
    }
    EXPECT_GT(texts, 10) << where;
}

// The field's 22 rows on screen: a share of the screen's height.
float FieldShare(eng::World& w) {
    const auto* cam = w.FindComponent<eng::Camera>();
    return (cam->WorldToCanvas({0, 21.5f, 0}).y - cam->WorldToCanvas({0, -0.5f, 0}).y) / w.layout().Canvas().y;
}

TEST(PhoneLayout, EveryTextIsTwelvePixelsOrMoreOnTheSmallPhoneUprightAndSideways) {
    for (const Screen& screen : {Screen{360, 640}, Screen{640, 360}}) {
        auto game = scenario::GameOptions(5);
        game.scene = "Game";
        game.screenWidth = screen.width;
        game.screenHeight = screen.height;
        auto s = scenario::Start("", game);
        s->world().layout().TouchSeen();
        s->Run(2);
        ExpectReadableTexts(s->world(), screen, Named(screen) + " Game");
        // The menu with its keys sheet open once, so that its rows are made.
        auto menu = FromTheMenu(screen, "150 click SettingsButton\n152 click SettingsKeys\n");
        menu->Run(155);
        ASSERT_TRUE(menu->world().FindByName("BindMoveLeft"));
        ExpectReadableTexts(menu->world(), screen, Named(screen) + " Menu");
    }
}

TEST(PhoneLayout, TheFieldTakesMostOfTheHeightAndNextAndHoldStayRoundTheirSlots) {
    for (const Screen& screen : kScreens) {
        auto s = FromTheMenu(screen, "150 click PlayButton\n");
        s->Run(200);
        eng::World& w = s->world();
        ASSERT_EQ(s->Dump()["scene"], "Game");
        const bool upright = screen.height > screen.width;
        EXPECT_GE(FieldShare(w), upright ? 0.60f : 0.85f) << Named(screen);
        // The preview and hold pieces stand where the game puts them; their boxes go round them.
        const auto* cam = w.FindComponent<eng::Camera>();
        for (const auto& [box, slot] : {std::pair{"QueueBox", "Queue1"}, std::pair{"HoldBox", "HoldSlot"}}) {
            const Vec2 at = cam->WorldToCanvas(w.FindByName(slot)->Position());
            EXPECT_NEAR(w.FindByName(box)->Position().x, at.x, 1) << Named(screen) << " " << box;
            EXPECT_NEAR(w.FindByName(box)->Position().y, at.y, 1) << Named(screen) << " " << box;
        }
    }
}

// The menu offering the best game, the game watched (its bar over the game's own controls), and
// its end (the line and the menu button).
TEST(PhoneLayout, TheBestGameWatchFitsTheThumb) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("cellfall-watch-layout-" + test::UniqueSuffix());
    fs::remove_all(folder);
    std::string best = "5 click PlayButton\n";
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x) best += "100 cell " + std::to_string(x) + " " + std::to_string(y) + "\n";
    best += "101 spawn ShapeO\n102 move 4 0\n103 tap HardDrop\n";
    for (int f = 200; f < 900; f += 30) best += std::to_string(f) + " tap HardDrop\n";
    auto inFolder = [&](const Screen& s) {
        auto o = scenario::GameOptions(5);
        o.scene = "Menu";
        o.storeDir = folder.string();
        o.screenWidth = s.width;
        o.screenHeight = s.height;
        return o;
    };
    {
        auto s = scenario::Start(best, inFolder(kScreens[0]));
        s->Run(1200);
        s->world().Quit();
        s->Close();
    }
    ASSERT_TRUE(fs::exists(folder / app::BestGameFile::kFileName));
    for (const Screen& screen : kScreens) {
        auto s = scenario::Start("150 click WatchBestButton\n", inFolder(screen));
        s->world().layout().TouchSeen();
        s->Run(150);
        ASSERT_TRUE(s->world().FindByName("WatchBestButton")) << Named(screen);
        ExpectThumbSized(s->world(), screen, Named(screen) + " menu with the best game");
        s->Run(60);
        ASSERT_TRUE(s->world().FindByName("WatchBar")) << Named(screen);
        ExpectThumbSized(s->world(), screen, Named(screen) + " watching");
        s->Run(600);
        ASSERT_TRUE(s->world().FindByName("WatchMenuButton")) << Named(screen);
        ExpectThumbSized(s->world(), screen, Named(screen) + " watched to the end");
    }
    fs::remove_all(folder);
}

}  // namespace
