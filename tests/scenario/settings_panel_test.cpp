// The settings panel of the menu: the key repeat steps and their ends, the ghost switch and the
// sound switches, kept in the store; and the ghost switched off in the game.
#include <gtest/gtest.h>

#include "KeyScript.h"
#include "Scenario.h"
#include "engine/ui/FocusGroup.h"
#include "game/core/GameController.h"
#include "game/core/Ghost.h"
#include "game/frontend/SoundManager.h"

namespace {

headless::Options MenuOptions() {
    auto o = scenario::GameOptions();
    o.scene = "Menu";
    return o;
}

// The lookup and the component are dereferenced unchecked, so the named entity must exist and
// carry a Label. For the panel's labels, that means calling this only while the panel is open.
std::string Text(eng::World& w, const char* name) { return w.FindByName(name)->GetComponent<eng::Label>()->text; }

// Scripts one click per frame from the next frame to run, then runs exactly that many frames, so
// every click has been played on return. With 10 frames run and 3 clicks, they fall on frames 10,
// 11 and 12.
void Clicks(app::HeadlessSession& s, const std::string& button, int times) {
    std::string script;
    for (int i = 0; i < times; ++i) script += std::to_string(s.world().FramesRun() + i) + " click " + button + "\n";
    s.Add(script);
    s.Run(times);
}

TEST(SettingsPanel, OpensByKeyboardAndBackReturnsToItsButton) {
    auto s = scenario::Start(scenario::KeyTaps(2, {"Down", "Down", "Down", "Left", "Enter"}), MenuOptions());
    s->Run(14);
    eng::World& w = s->world();
    ASSERT_TRUE(w.FindByName("SettingsPanel"));
    EXPECT_EQ(s->Dump()["focus"], "SettingsMusic");
    EXPECT_EQ(Text(w, "SettingsMusicText"), "Music: off");  // first run: both switches off
    EXPECT_EQ(Text(w, "RepeatDelayValue"), "170 ms");
    EXPECT_EQ(Text(w, "RepeatIntervalValue"), "100 ms");
    EXPECT_EQ(Text(w, "SettingsGhostText"), "Ghost piece: shown");
    s->Add(scenario::KeyTaps(w.FramesRun(), {"Enter", "Escape"}));
    s->Run(4);
    EXPECT_TRUE(w.FindComponent<game::SoundManager>()->musicEnabled);  // Enter on the music switch
    EXPECT_FALSE(w.FindByName("SettingsPanel"));
    EXPECT_EQ(s->Dump()["focus"], "SettingsButton");
}

TEST(SettingsPanel, RepeatTimingStepsWithinItsRangeAndIsStored) {
    // The cases share one session, so each starts from the value the last one left, and their
    // order matters. The delay goes from 170 to 180, stops at 400 although 40 steps of 10 would
    // give 580, then reaches 100 after 30 of its 50 clicks down. The interval goes from 100 to 90,
    // then 30, then 200.
    const struct {
        const char* button;
        int clicks;
        const char* key;
        int value;
    } cases[] = {
        {"RepeatDelayUp", 1, "set_repeat_delay_ms", 180},     {"RepeatDelayUp", 40, "set_repeat_delay_ms", 400},
        {"RepeatDelayDown", 50, "set_repeat_delay_ms", 100},  {"RepeatIntervalDown", 1, "set_repeat_interval_ms", 90},
        {"RepeatIntervalDown", 20, "set_repeat_interval_ms", 30}, {"RepeatIntervalUp", 30, "set_repeat_interval_ms", 200},
    };
    auto s = scenario::Start("0 click SettingsButton\n", MenuOptions());
    s->Run(2);
    eng::World& w = s->world();
    for (const auto& c : cases) {
        Clicks(*s, c.button, c.clicks);
        EXPECT_EQ(w.store().Get(c.key), c.value) << c.button << " x" << c.clicks;
    }
    EXPECT_EQ(Text(w, "RepeatDelayValue"), "100 ms");
    EXPECT_EQ(Text(w, "RepeatIntervalValue"), "200 ms");
}

TEST(SettingsPanel, StoredValuesOutsideTheRangeShowAtItsEnds) {
    auto o = MenuOptions();
    o.setStore = {{"set_repeat_delay_ms", 5000}, {"set_repeat_interval_ms", -3}};
    auto s = scenario::Start("0 click SettingsButton\n", o);
    s->Run(2);
    EXPECT_EQ(Text(s->world(), "RepeatDelayValue"), "400 ms");
    EXPECT_EQ(Text(s->world(), "RepeatIntervalValue"), "30 ms");
    // The step counts from the clamped 400, giving 390. Counted from the stored 5000 it would give
    // 4990, which clamps back to 400.
    Clicks(*s, "RepeatDelayDown", 1);
    EXPECT_EQ(s->world().store().Get("set_repeat_delay_ms"), 390);
}

// The game plays the timings the panel shows: a stored value outside its range counts as the
// nearest end in play too (a stored 1 ms first repeat does not repeat every frame).
TEST(SettingsPanel, StoredTimingsOutsideTheRangePlayAsShown) {
    const struct {
        int delay, interval;
        float playedDelay, playedInterval;
    } cases[] = {
        {1, 1, 0.1f, 0.03f}, {-5, -3, 0.1f, 0.03f}, {5000, 900, 0.4f, 0.2f}, {250, 60, 0.25f, 0.06f}, {0, 0, 0.17f, 0.1f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.delay) + " / " + std::to_string(c.interval));
        auto o = MenuOptions();
        o.setStore = {{"set_repeat_delay_ms", c.delay}, {"set_repeat_interval_ms", c.interval}};
        auto s = scenario::Start("0 click SettingsButton\n", o);
        s->Run(2);
        const std::string shownDelay = Text(s->world(), "RepeatDelayValue"), shownInterval = Text(s->world(), "RepeatIntervalValue");
        o.scene = "Game";
        auto game = scenario::Start("", o);
        game->Run(1);
        const auto* gc = game->world().FindComponent<game::GameController>();
        ASSERT_NE(gc, nullptr);
        EXPECT_FLOAT_EQ(gc->RepeatDelay(), c.playedDelay);
        EXPECT_FLOAT_EQ(gc->RepeatInterval(), c.playedInterval);
        EXPECT_EQ(shownDelay, std::to_string(static_cast<int>(c.playedDelay * 1000 + 0.5f)) + " ms");
        EXPECT_EQ(shownInterval, std::to_string(static_cast<int>(c.playedInterval * 1000 + 0.5f)) + " ms");
    }
}

TEST(SettingsPanel, TheGhostSwitchHidesTheGhostOfTheNextGame) {
    auto s = scenario::Start("0 click SettingsButton\n1 click SettingsGhost\n", MenuOptions());
    s->Run(3);
    eng::World& w = s->world();
    // The key holds the switch inverted: 1 means hidden.
    EXPECT_EQ(w.store().Get("set_ghost_off"), 1);
    EXPECT_EQ(Text(w, "SettingsGhostText"), "Ghost piece: hidden");
    // Back is clicked one frame before Play, and the remaining frames let the game scene load and
    // place its first ghost.
    s->Add(std::to_string(w.FramesRun()) + " click SettingsBack\n" + std::to_string(w.FramesRun() + 1) + " click PlayButton\n");
    s->Run(6);
    ASSERT_EQ(w.SceneName(), "Game");
    // The copy is made and placed as ever, so the rules do not change; it is only not drawn.
    const auto dump = s->Dump();
    ASSERT_FALSE(dump["game"]["ghost"].is_null());
    EXPECT_FALSE(dump["game"]["ghost"]["shown"].get<bool>());
    game::Ghost* ghost = w.FindComponent<game::Ghost>();
    std::vector<eng::SpriteRenderer*> pictures;
    ghost->copy()->entity().GetComponentsInChildren(pictures);
    // Without this, an empty list would let the loop below pass having checked nothing.
    ASSERT_FALSE(pictures.empty());
    for (auto* p : pictures) EXPECT_FALSE(p->enabled());

}

TEST(SettingsPanel, AHiddenGhostLandsWhereAShownOneDoes) {
    auto hiddenOptions = scenario::GameOptions(5);
    hiddenOptions.setStore = {{"set_ghost_off", 1}};
    // Same script and same argument to GameOptions in both runs, so the stored switch is the only
    // difference in their setup.
    auto hidden = scenario::Start("30 tap MoveLeft\n", hiddenOptions);
    auto shown = scenario::Start("30 tap MoveLeft\n", scenario::GameOptions(5));
    hidden->Run(40);
    shown->Run(40);
    const auto h = hidden->Dump()["game"], v = shown->Dump()["game"];
    // Shows first that the runs really differ in visibility; otherwise the equal cells below would
    // prove nothing.
    EXPECT_FALSE(h["ghost"]["shown"].get<bool>());
    EXPECT_TRUE(v["ghost"]["shown"].get<bool>());
    EXPECT_EQ(h["ghost"]["cells"], v["ghost"]["cells"]);
    // The active piece must match too, so the switch has not altered play itself.
    EXPECT_EQ(h["active"], v["active"]);
}

}  // namespace
