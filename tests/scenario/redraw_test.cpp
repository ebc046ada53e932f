// A window builds its picture only in frames that asked for one (or while particles play), so
// every change of the picture must come with a redraw request; and it sleeps as long as the
// world says it is idle, so nothing may happen before the world said it would. These play the
// menu and the game headless and name the frames that break either promise; and they check
// that still screens ask for nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Scenario.h"
#include "game/frontend/StarRotate.h"
#include "platform/common/DrawList.h"

namespace {

struct Watch {
    std::vector<long> unasked;  // frames whose picture changed without a request
    long asked = 0;             // frames that asked
};

// Runs `frames` frames, building the picture after each as the window would.
Watch WatchPicture(app::HeadlessSession& s, long frames) {
    eng::World& w = s.world();
    Watch watch;
    w.TakeRedraw();
    std::uint64_t shown = common::HashDrawList(common::BuildDrawList(w, nullptr));
    bool particlesShown = common::ParticlesPlaying(w);
    for (long f = 0; f < frames; ++f) {
        s.Step();
        const bool asked = w.TakeRedraw();
        const bool particles = common::ParticlesPlaying(w);
        const std::uint64_t hash = common::HashDrawList(common::BuildDrawList(w, nullptr));
        if (asked) ++watch.asked;
        else if (hash != shown && !particles && !particlesShown) watch.unasked.push_back(w.FramesRun() - 1);
        shown = hash;
        particlesShown = particles;
    }
    return watch;
}

headless::Options Menu() {
    auto o = scenario::WithEffects();
    o.scene = "Menu";
    return o;
}

// Row 0 full but for columns 4 and 5, where an O lands: a row clears, with its glow and burst.
std::string RowToClear() {
    std::string s;
    for (int x : {0, 1, 2, 3, 6, 7, 8, 9}) s += "0 cell " + std::to_string(x) + " 0\n";
    return s + "0 spawn ShapeO\n";
}

// A hard drop every 20 frames: enough to end the game with seed 7 well before the last one.
std::string HardDrops(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += std::to_string(10 + 20 * i) + " tap HardDrop\n";
    return s;
}

struct Case {
    const char* what;
    std::string script;
    headless::Options options;
    long frames;
    bool idles = true;  // false: input is held throughout
};

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"menu, then Play", "240 click PlayButton\n", Menu(), 400},
        {"moves, turns, hold, pause", "5 tap MoveLeft\n20 tap Rotate\n40 tap MoveRight\n60 tap Hold\n80 tap Pause\n140 tap Pause\n"
                                      "150 press MoveDown\n200 release MoveDown\n",
         scenario::WithEffects(3), 400},
        {"a row clears", RowToClear() + "2 press MoveDown\n150 release MoveDown\n", scenario::WithEffects(), 400},
        {"fast drops to game over", "0 key Space down\n", scenario::WithEffects(7), 1500, false},
        {"a piece falls alone", "", scenario::WithEffects(4), 600},
        {"presses kept for later frames", "5 tap MoveLeft\n5 tap Pause\n5 tap Hold\n60 tap Pause\n60 tap MoveRight\n",
         scenario::WithEffects(5), 200},
        {"the menu's settings and keys panels", "100 click SettingsButton\n160 click SettingsMusic\n220 click SettingsKeys\n"
                                                "300 click KeysBack\n360 click SettingsBack\n",
         Menu(), 700},
        {"the lesson from the menu", "100 click HowToPlayButton\n", Menu(), 900},
        {"hard drops to game over, then left alone", HardDrops(15), scenario::WithEffects(7), 1200},
    };
    return cases;
}

TEST(Redraw, EveryChangeOfThePictureAskedForOne) {
    for (const Case& c : Cases()) {
        auto s = scenario::Start(c.script, c.options);
        const Watch watch = WatchPicture(*s, c.frames);
        EXPECT_TRUE(watch.unasked.empty()) << c.what << ": the picture changed unasked in " << watch.unasked.size()
                                           << " frames, first " << (watch.unasked.empty() ? -1 : watch.unasked.front());
        EXPECT_GT(watch.asked, 0) << c.what;
    }
}

// Frames in which the script feeds input.
std::set<long> InputFrames(const std::string& script) {
    std::set<long> frames;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) frames.insert(std::stol(line));
    return frames;
}

// After every frame, the world's word on how long it is idle; the frames it said need not run
// (those before the first one whose game time reaches the end of the idle time) must then ask
// for no picture, start no sound and load no scene, unless input came in the meantime.
TEST(Idle, NothingHappensBeforeTheWorldSaidItWould) {
    for (const Case& c : Cases()) {
        auto s = scenario::Start(c.script, c.options);
        eng::World& w = s->world();
        const std::set<long> input = InputFrames(c.script);
        const double period = 1.0 / c.options.fps;
        long quietUntil = 0;  // frames below this one were said to be idle
        long early = -1, idleFrames = 0;
        for (long f = 0; f < c.frames; ++f) {
            const std::size_t sounds = w.Sounds().size();
            const std::string scene = w.SceneName();
            w.TakeRedraw();
            s->Step();
            if (input.count(f)) quietUntil = 0;
            const bool happened = w.TakeRedraw() || w.Sounds().size() != sounds || w.SceneName() != scene;
            if (f < quietUntil) {
                ++idleFrames;
                if (happened && early < 0) early = f;
                continue;
            }
            const auto idle = w.IdleSeconds();
            const long skip = !idle ? c.frames : static_cast<long>(std::ceil(*idle / period)) - 1;
            quietUntil = f + 1 + std::max(0L, skip);
        }
        EXPECT_EQ(early, -1) << c.what << ": frame " << early << " did something in a time said to be idle";
        if (c.idles) {
            EXPECT_GT(idleFrames, 0) << c.what << ": never idle";
        }
    }
}

TEST(Redraw, APausedGameAsksForNothing) {
    // Paused with the piece falling, and paused while it still grows in with its spawn burst.
    for (const char* script : {"5 tap MoveLeft\n30 tap Pause\n", "5 tap Pause\n"}) {
        SCOPED_TRACE(script);
        auto s = scenario::Start(script, scenario::WithEffects());
        s->Run(60);  // the pause panel has come up
        const Watch watch = WatchPicture(*s, 240);
        EXPECT_EQ(watch.asked, 0);
        EXPECT_TRUE(watch.unasked.empty());
        EXPECT_EQ(s->world().IdleSeconds(), std::nullopt) << "a paused game waits for input alone";
    }
}

// The menu left alone once its titles have faded in: the turning star is all that moves, and a
// frame asks for a picture only when the star turned to its next step in it: one step at a time,
// each as large as the last, as many as its speed makes of the time.
TEST(Redraw, AnIdleMenuAsksOnlyForTheStarsTurns) {
    auto s = scenario::Start("", Menu());
    s->Run(400);
    eng::World& w = s->world();
    const game::StarRotate* star = w.FindComponent<game::StarRotate>();
    ASSERT_NE(star, nullptr);
    std::vector<long> unturned, unevenly;
    long asked = 0, turns = 0;
    const int frames = 600;
    for (int f = 0; f < frames; ++f) {
        const float before = star->entity().localRotation();
        w.TakeRedraw();
        s->Step();
        const float after = star->entity().localRotation();
        if (after != before) {
            ++turns;
            if (std::abs(std::abs(after - before) - game::StarRotate::kShownStep) > 1e-3f) unevenly.push_back(w.FramesRun() - 1);
        }
        if (!w.TakeRedraw()) continue;
        ++asked;
        if (after == before) unturned.push_back(w.FramesRun() - 1);
    }
    EXPECT_EQ(asked, turns);
    EXPECT_NEAR(static_cast<double>(turns), star->speed * frames / 60.0 / game::StarRotate::kShownStep, 1);
    EXPECT_TRUE(unturned.empty()) << unturned.size() << " frames asked with the star still, first " << unturned.front();
    EXPECT_TRUE(unevenly.empty()) << unevenly.size() << " steps not of one step's size, first in frame " << unevenly.front();
}

TEST(Redraw, AFallingPieceAsksOnlyWhenItMoves) {
    auto s = scenario::Start("", scenario::WithEffects());
    s->Run(30);
    const Watch watch = WatchPicture(*s, 240);  // 4 s at level 1: a handful of gravity steps
    EXPECT_TRUE(watch.unasked.empty());
    EXPECT_LT(watch.asked, 24) << "asked in " << watch.asked << " of 240 frames";
    // One picture for each gravity step, in the frame of the step and in no other.
    eng::World& w = s->world();
    game::GameController* gc = scenario::Controller(w);
    long asked = 0, steps = 0;
    for (int f = 0; f < 240; ++f) {
        const eng::Vec3 before = gc->activeShape->entity().Position();
        w.TakeRedraw();
        s->Step();
        const bool stepped = gc->activeShape->entity().Position().y != before.y;
        const bool wasAsked = w.TakeRedraw();
        steps += stepped;
        asked += wasAsked;
        EXPECT_EQ(wasAsked, stepped) << "frame " << w.FramesRun() - 1;
    }
    EXPECT_GE(steps, 3);
    EXPECT_EQ(asked, steps);
}

}  // namespace
