// Menus and panels without a pointer: the focus the keyboard and pad steer, what activates and
// what goes back, and that the keys steering a panel do not also play the game behind it.
#include <gtest/gtest.h>

#include "KeyScript.h"
#include "Scenario.h"
#include "engine/ui/FocusGroup.h"
#include "game/frontend/Lesson.h"
#include "game/input/JoyButton.h"

namespace {

using scenario::KeyTaps;

std::string FocusName(eng::World& w) {
    const eng::Entity* f = eng::FocusGroup::Focused(w);
    return f ? f->name() : "(none)";
}

headless::Options MenuOptions() {
    auto o = scenario::GameOptions();
    o.scene = "Menu";
    return o;
}

// Each step: a key pressed (and let go) in the menu, and the button focused after it.
TEST(KeyboardMenus, TheMenuFocusMovesByArrowsPadAndTab) {
    const struct {
        const char* key;
        const char* focus;
    } steps[] = {
        {"Down", "RateButton"},     {"Down", "MusicButton"},  {"Right", "FxButton"},         {"Left", "MusicButton"},
        {"Left", "SettingsButton"}, {"Up", "MusicButton"},    {"PadUp", "RateButton"},       {"PadUp", "PlayButton"},
        {"Up", "HowToPlayButton"},
        {"Up", "HowToPlayButton"},  // nothing further that way: the focus stays
        {"Down", "PlayButton"},     {"Down", "RateButton"},   {"Down", "MusicButton"},       {"Down", "ScoresButton"},
        {"Left", "SettingsButton"},  {"Right", "ScoresButton"},  {"Right", "FeedbackButton"},
        {"Tab", "ScoresButton"},  // Tab goes on in the order of the menu's tree
    };
    auto s = scenario::Start("", MenuOptions());
    s->Run(2);
    eng::World& w = s->world();
    EXPECT_EQ(FocusName(w), "PlayButton");
    for (const auto& step : steps) {
        s->Add(KeyTaps(w.FramesRun(), {step.key}));
        s->Run(2);
        EXPECT_EQ(FocusName(w), step.focus) << "after " << step.key;
    }
    // Shift+Tab steps back through the buttons in order.
    s->Add(std::to_string(w.FramesRun()) + " key LeftShift down\n" + KeyTaps(w.FramesRun(), {"Tab"}));
    s->Run(2);
    EXPECT_EQ(FocusName(w), "FeedbackButton");
    EXPECT_EQ(s->Dump()["focus"], "FeedbackButton");
}

TEST(KeyboardMenus, APointerPressMovesTheFocusToItsButton) {
    auto s = scenario::Start("2 pointer down FxButton\n3 pointer up FxButton\n" + KeyTaps(4, {"Up"}), MenuOptions());
    s->Run(4);
    EXPECT_EQ(FocusName(s->world()), "FxButton");
    s->Run(2);
    EXPECT_EQ(FocusName(s->world()), "RateButton");
}

TEST(KeyboardMenus, EnterOrPadAOnPlayStartsTheGame) {
    // Space keeps the menu's own use: held, it logs the ray test below the demo cell.
    {
        auto s = scenario::Start(KeyTaps(2, {"Space"}), MenuOptions());
        s->Run(6);
        EXPECT_EQ(s->world().SceneName(), "Menu");
        EXPECT_EQ(s->world().log().Lines().back(), "No Hitting");
    }
    for (const char* key : {"Enter", "PadA"}) {
        auto s = scenario::Start(KeyTaps(2, {key}), MenuOptions());
        s->Run(6);
        EXPECT_EQ(s->world().SceneName(), "Game") << key;
        // In play no menu is up: nothing is focused and the arrows are the game's again.
        EXPECT_TRUE(s->Dump()["focus"].is_null()) << key;
    }
}

TEST(KeyboardMenus, ThePausePanelSteersWithTheKeysAndTheGameStaysPut) {
    scenario::Game g("0 spawn ShapeO\n" + KeyTaps(2, {"P", "Left", "Down"}) + KeyTaps(10, {"Space", "Enter"}));
    g.To(4);
    ASSERT_TRUE(g.gc->isPaused);
    EXPECT_EQ(FocusName(g.world()), "ContinueButton");
    const eng::Vec3 at = g.piece().entity().Position();
    g.To(8);
    // Left and Down steered the panel: the piece did not move.
    EXPECT_EQ(FocusName(g.world()), "RestartButton");
    EXPECT_EQ(g.piece().entity().Position().x, at.x);
    EXPECT_EQ(g.piece().entity().Position().y, at.y);
    // Space, the fast-drop key, does nothing here; Enter on Restart started a new game.
    g.To(12);
    EXPECT_TRUE(g.gc->isPaused);
    EXPECT_EQ(g.piece().entity().Position().y, at.y);
    g.To(15);
    g.gc = scenario::Controller(g.world());
    EXPECT_FALSE(g.gc->isPaused);
    EXPECT_FALSE(g.gc->joybutton->Pressed);
}

// Enter on the pause panel continues the game; the first game's lesson, which Enter skips in
// play, stays where it was.
TEST(KeyboardMenus, EnterOnThePausePanelLeavesTheLessonAlone) {
    scenario::Game g(KeyTaps(40, {"P", "Enter"}), scenario::GameOptions());
    g.To(40);
    const auto* lesson = g.world().FindComponent<game::Lesson>();
    ASSERT_TRUE(lesson);
    const int step = lesson->step();
    ASSERT_GE(step, 0);
    g.To(44);
    EXPECT_FALSE(g.gc->isPaused);
    EXPECT_EQ(lesson->step(), step);
}

// Escape pauses through the "Pause" button and, on the panel, goes back to the game: each press
// acts once, so pausing, resuming and pausing again take three presses.
TEST(KeyboardMenus, EscapeTogglesThePauseOncePerPress) {
    scenario::Game g("0 spawn ShapeO\n" + KeyTaps(2, {"Escape", "Escape", "Escape"}));
    const bool expected[] = {true, false, true};
    for (int i = 0; i < 3; ++i) {
        g.To(4 + 2 * i);
        EXPECT_EQ(g.gc->isPaused, expected[i]) << "after press " << i + 1;
    }
    EXPECT_EQ(FocusName(g.world()), "ContinueButton");
    // P and pad Start keep pausing through the input map.
    g.session->Add(KeyTaps(g.world().FramesRun(), {"PadStart"}));
    g.To(g.world().FramesRun() + 2);
    EXPECT_FALSE(g.gc->isPaused);
}

// Columns 4 and 5 full up to row 21 and an O fast-dropped onto them: the game ends at once.
std::string Lost() {
    std::string s;
    for (int y = 0; y <= 21; ++y) s += "0 cell 4 " + std::to_string(y) + "\n0 cell 5 " + std::to_string(y) + "\n";
    return s + "0 spawn ShapeO\n0 move 0 1\n2 pointer down DropButton\n6 pointer up DropButton\n";
}

TEST(KeyboardMenus, TheGameOverPanelFocusesPlayAgainAndBackGoesHome) {
    {
        scenario::Game g(Lost());
        g.To(10);
        ASSERT_TRUE(g.gc->gameOver());
        EXPECT_TRUE(g.session->Dump()["focus"].is_null());  // the panel comes 1.5 s later
        g.To(10 + 100);
        EXPECT_EQ(FocusName(g.world()), "AgainButton");
        g.session->Add(KeyTaps(g.world().FramesRun(), {"Enter"}));
        g.To(g.world().FramesRun() + 3);
        g.gc = scenario::Controller(g.world());
        EXPECT_FALSE(g.gc->gameOver());  // a new game
    }
    scenario::Game g(Lost() + KeyTaps(120, {"PadB"}));
    g.To(125);
    EXPECT_EQ(g.world().SceneName(), "Menu");
}

}  // namespace
