// The menu: label colours from the sound switches, the demonstration walk, play; and faders.
#include <gtest/gtest.h>

#include "Scenario.h"
#include "engine/core/EngineTypes.h"
#include "game/GameHooks.h"
#include "game/frontend/ButtonController.h"
#include "game/frontend/ScreenFader.h"
#include "game/frontend/SoundManager.h"

namespace {

// Each call returns a fresh copy, so a test that fills setStore on its copy leaves the options of
// the other tests as they were.
headless::Options MenuOptions() {
    auto o = scenario::GameOptions();
    o.scene = "Menu";
    return o;
}

// Neither lookup is checked, so the name must belong to an element that is in the scene and
// carries a Label; a wrong name crashes the test rather than failing it.
eng::Label* LabelNamed(eng::World& w, const char* name) { return w.FindByName(name)->GetComponent<eng::Label>(); }

TEST(Menu, LabelsFollowTheSoundSwitches) {
    auto s = scenario::Start("", MenuOptions());
    s->Run(2);
    eng::World& w = s->world();
    // First run: both switches off, both labels red.
    EXPECT_EQ(LabelNamed(w, "MusicLabel")->color, game::ButtonController::kOff);
    EXPECT_EQ(LabelNamed(w, "FxLabel")->color, game::ButtonController::kOff);
    // FramesRun() is the number of the next frame to run. After two frames the click is stamped 2,
    // and the Run(2) below plays it and one frame more.
    s->Add(std::to_string(w.FramesRun()) + " click MusicButton\n");
    s->Run(2);
    EXPECT_EQ(LabelNamed(w, "MusicLabel")->color, game::ButtonController::kOn);
    // The effects label must stay as it was: the click may change only its own switch.
    EXPECT_EQ(LabelNamed(w, "FxLabel")->color, game::ButtonController::kOff);
    EXPECT_EQ(w.store().Get("kayit_music"), 1);  // kept at once, not at the next scene load
}

// The icons beside the labels say what the labels say, from the first frame of every start of
// the menu: on a first run, with both switches stored on, and back from a game.
TEST(Menu, TheSwitchIconsShowTheStoredSwitchesFromTheFirstFrame) {
    // Compares sprites by asset name, so the test sees which picture is chosen and not how it is
    // drawn.
    auto shown = [](eng::World& w, const char* icon) { return w.FindByName(icon)->GetComponent<eng::Image>()->sprite->name; };
    {
        auto s = scenario::Start("", MenuOptions());
        s->Run(1);
        EXPECT_EQ(shown(s->world(), "MusicIcon"), "music_off");
        EXPECT_EQ(shown(s->world(), "FxIcon"), "fx_off");
    }
    auto o = MenuOptions();
    o.setStore = {{"kayit_music", 1}, {"kayit_fx", 1}};
    // Frames count from 0. Run(1) plays frame 0, Run(4) plays 1 to 4 with the music click in 3,
    // and Run(17) plays 5 to 21 with play in 5 and the way home in 20. Changing one of these
    // numbers means moving the others with it.
    auto s = scenario::Start("3 click MusicButton\n5 click PlayButton\n20 call GameController.HomeButton\n", o);
    s->Run(1);
    EXPECT_EQ(shown(s->world(), "MusicIcon"), "music_on");
    EXPECT_EQ(shown(s->world(), "FxIcon"), "fx_on");
    s->Run(4);
    EXPECT_EQ(shown(s->world(), "MusicIcon"), "music_off");
    s->Run(17);  // the menu again, one frame in
    ASSERT_EQ(s->world().SceneName(), "Menu");
    EXPECT_EQ(shown(s->world(), "MusicIcon"), "music_off");
    EXPECT_EQ(shown(s->world(), "FxIcon"), "fx_on");
}

TEST(Menu, TheDemoCellWalksSixStepsAndAgainAfter45Seconds) {
    auto s = scenario::Start("", MenuOptions());
    eng::World& w = s->world();
    // The walking cell is measured from rt1, so the expected values do not depend on where the
    // demo piece stands in the menu.
    auto rel = [&] {
        const eng::Vec3 r = w.FindByName("rt")->Position(), a = w.FindByName("rt1")->Position();
        return eng::Vec2{r.x - a.x, r.y - a.y};
    };
    const eng::Vec2 expected[] = {{0, -1}, {-1, 0}, {-1, 1}, {0, 2}, {1, 2}, {2, 1}};
    // Steps at 0.3, 0.7, ... 2.3 s; frames of 1/60 s.
    s->Run(19);  // just past 0.3 s
    EXPECT_EQ(rel(), expected[0]);
    for (int i = 1; i < 6; ++i) {
        // 24 frames are 0.4 s, the gap between two steps, so every check falls just as far behind
        // its step as the first one did.
        s->Run(24);
        EXPECT_EQ(rel(), expected[i]) << i;
    }
    // Counted before the long run below, because the second walk would add to the number.
    std::size_t clicks = 0;
    for (const auto& snd : w.Sounds()) clicks += snd.clip == "rturn";
    EXPECT_EQ(clicks, 6u);  // also with the effects switch off
    // The first step was checked after 19 frames and five waits of 24 have passed since. Taking
    // them off 45 * 60 puts this check exactly 45 s after the first one.
    s->Run(45 * 60 - 5 * 24);
    EXPECT_EQ(rel(), expected[0]);
}

TEST(Menu, PlayStartsTheGameAtFullSpeedAndRateDoesNothingHere) {
    auto s = scenario::Start("", MenuOptions());
    s->Run(2);
    // The clock is stopped first, so the speed of 1 checked at the end must have been set on the
    // way into the game.
    s->world().SetTimeScale(0);
    // Both clicks fall in the same frame, the rate button first, so play must still work right
    // after it.
    s->Add(std::to_string(s->world().FramesRun()) + " click RateButton\n" + std::to_string(s->world().FramesRun()) + " click PlayButton\n");
    s->Run(2);
    EXPECT_EQ(s->world().SceneName(), "Game");
    EXPECT_EQ(s->world().TimeScale(), 1.0f);
}

TEST(Menu, HoldingSpaceLogsTheRayBelowTheDemoCellEveryFrame) {
    auto s = scenario::Start("0 key Space down\n3 key Space up\n", MenuOptions());
    s->Run(5);
    int lines = 0;
    // The ray may or may not meet something, so either message counts. The second ends in a name,
    // hence the prefix test. Space is down in frames 0, 1 and 2, which makes three lines in five
    // frames.
    for (const auto& l : s->world().log().Lines()) lines += l == "No Hitting" || l.rfind("Hitting Obje: ", 0) == 0;
    EXPECT_EQ(lines, 3);
}

// Faders, in a small scene of their own.
struct FaderTest : ::testing::Test {
    // Declared before the world, so it is built first and destroyed last.
    eng::TypeRegistry types;
    std::unique_ptr<eng::World> world;
    void SetUp() override {
        game::RegisterTypes(types);
        world = std::make_unique<eng::World>(types);
    }
    // The fields are set before any frame runs, so the fader starts with them. The three colour
    // parts differ from each other, so a fade that touched the colour and not just the opacity
    // would show.
    game::ScreenFader* Make(float start, float target, float delay, float seconds) {
        eng::Entity* e = world->CreateEntity("f");
        world->AddComponent<eng::Image>(*e)->color = {0.2f, 0.4f, 0.6f, 1};
        auto* f = world->AddComponent<game::ScreenFader>(*e);
        f->startAlpha = start;
        f->targetAlpha = target;
        f->delay = delay;
        f->timeToFade = seconds;
        return f;
    }
    // Looks the fader up by the one name Make gives, so a test should make only one.
    float Alpha() { return world->FindByName("f")->GetComponent<eng::Image>()->color.a; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            world->input().BeginFrame();
            world->RunFrame(1.0 / 60);
        }
    }
};

TEST_F(FaderTest, DefaultsFadeOutInAboutOneSecondKeepingTheColour) {
    Make(1, 0, 0, 1);
    Frames(1);
    // The first frame still shows the starting opacity; fading begins with the next one.
    EXPECT_FLOAT_EQ(Alpha(), 1.0f);
    Frames(30);
    EXPECT_NEAR(Alpha(), 0.5f, 0.05f);
    Frames(40);
    EXPECT_LE(Alpha(), 0.01f);
    EXPECT_FLOAT_EQ(world->FindByName("f")->GetComponent<eng::Image>()->color.r, 0.2f);
}

TEST_F(FaderTest, ALargeStepStopsExactlyOnTheTarget) {
    // The opacity goes 1, 0.7, 0.4, 0.1, and a further full step would give -0.2. It must stop at
    // 0 instead, which is why the last check is exact and the others allow rounding.
    Make(1, 0, 0, 1.0f / 18);  // 0.3 a frame at 60 frames a second
    std::vector<float> seen;
    for (int i = 0; i < 6; ++i) {
        Frames(1);
        seen.push_back(Alpha());
    }
    EXPECT_NEAR(seen[1], 0.7f, 1e-4);
    EXPECT_NEAR(seen[2], 0.4f, 1e-4);
    EXPECT_NEAR(seen[3], 0.1f, 1e-4);
    EXPECT_EQ(seen[4], 0.0f);
}

TEST_F(FaderTest, StartingWhileTheClockStandsStillKeepsTheStartingOpacity) {
    world->SetTimeScale(0);
    Make(0.8f, 0, 0, 1);
    Frames(10);
    world->SetTimeScale(1);
    Frames(60);
    // Sixty frames at full speed would have finished a one-second fade, so the fader does not
    // catch up once the clock runs again.
    EXPECT_FLOAT_EQ(Alpha(), 0.8f);
}

TEST_F(FaderTest, AStartWithinTheBandEndsWithoutAStep) {
    // 0.005 is already within 0.01 of the target, so the fader leaves it there and does not snap
    // it to 0.
    Make(0.005f, 0, 0, 1);
    Frames(30);
    EXPECT_FLOAT_EQ(Alpha(), 0.005f);
}

}  // namespace
