// The controller's frame loop in the real game: gravity and growth at spawn, buttons and their
// repeat times, swipes, the fast drop, pause, the game-over rule, effect volumes and the ad
// requests at start-up.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Scenario.h"
#include "game/ads/AdsControl.h"
#include "game/ads/Singleton.h"
#include "game/core/Holder.h"
#include "game/core/ParticlePlayer.h"
#include "game/core/ScoreManager.h"
#include "game/core/Spawner.h"
#include "game/frontend/SoundManager.h"
#include "game/input/JoyButton.h"

namespace {

constexpr double kFrame = 1.0 / 60;

// One game, run frame by frame; `gravity` false stretches the fall interval out of the way so a
// test sees only the moves it makes.
struct Play : scenario::Game {
    explicit Play(const std::string& script, bool gravity = true, headless::Options o = scenario::WithEffects())
        : Game(script, std::move(o)) {
        if (!gravity) gc->dropInterval = 1e6f;
    }
    eng::Vec3 at() { return piece().entity().Position(); }
    std::vector<long> FramesOf(const std::string& clip) {
        std::vector<long> out;
        for (const auto& s : world().Sounds())
            if (s.clip == clip) out.push_back(s.frame);
        return out;
    }
    std::vector<float> VolumesOf(const std::string& clip) {
        std::vector<float> out;
        for (const auto& s : world().Sounds())
            if (s.clip == clip) out.push_back(s.volume);
        return out;
    }
    // The position after each frame from now until frame `f` has run.
    std::vector<eng::Vec3> Track(long f) {
        std::vector<eng::Vec3> out;
        while (world().FramesRun() < f) {
            session->Step();
            out.push_back(at());
        }
        return out;
    }
};

double Gap(long a, long b) { return static_cast<double>(b - a) * kFrame; }

TEST(ControllerLoop, GrowthUndoesTheFirstGravityStepAndEarlyMovesTheFirstLastingFallComesOneIntervalLater) {
    Play p("5 tap MoveRight\n30 tap MoveRight\n");
    const float spawnY = p.world().FindComponent<game::Spawner>()->entity().Position().y;
    p.To(1);
    // The gravity step ran at once, on a piece still invisible at the spawn point...
    EXPECT_EQ(p.piece().entity().localScale(), 0.0f);
    EXPECT_EQ(p.at().y, spawnY - 1);
    p.To(2);
    // ...and the growth put the piece back.
    EXPECT_EQ(p.at().y, spawnY);
    p.To(6);
    // The move was made (and heard) but the growth undid it in the same frame.
    EXPECT_EQ(p.FramesOf("moveSound"), std::vector<long>{5});
    EXPECT_EQ(p.at().x, 4);
    p.To(20);
    EXPECT_EQ(p.piece().entity().localScale(), 1.0f);
    p.To(31);
    EXPECT_EQ(p.at().x, 5);  // once grown it moves for good
    long firstFall = -1;
    for (long f = 31; f < 60 && firstFall < 0; ++f) {
        p.To(f + 1);
        if (p.at().y < spawnY) firstFall = f;
    }
    ASSERT_GT(firstFall, 0);
    EXPECT_EQ(p.at().y, spawnY - 1);
    EXPECT_EQ(p.world().Sounds().size(), 2u);  // the two moves; gravity steps are silent
    EXPECT_GT(Gap(0, firstFall), 0.6 - 1e-6);
    EXPECT_LE(Gap(0, firstFall), 0.6 + 2 * kFrame);
}

TEST(ControllerLoop, HeldMovesRepeatAtTheirRateAPressMovesAtOnceAndRightWinsOverLeft) {
    // A full-size piece at the left wall, high on the field.
    const std::string setUp = "0 spawn ShapeO\n0 move -4 -14\n";
    // A held key repeats after a first delay, then at an interval: by default 170 ms and the
    // scene's 0.1 s, or what the player set in the store.
    struct Repeat {
        std::vector<std::pair<std::string, int>> store;
        double delay, interval;
    };
    for (const Repeat& r : {Repeat{{}, 0.17, 0.1}, Repeat{{{"set_repeat_delay_ms", 0}, {"set_repeat_interval_ms", 0}}, 0.17, 0.1},
                            Repeat{{{"set_repeat_delay_ms", 300}, {"set_repeat_interval_ms", 50}}, 0.3, 0.05}}) {
        auto o = scenario::WithEffects();
        for (const auto& kv : r.store) o.setStore.push_back(kv);
        Play p(setUp + "10 press MoveRight\n55 release MoveRight\n", false, o);
        p.To(60);
        const auto moves = p.FramesOf("moveSound");
        SCOPED_TRACE(r.delay);
        ASSERT_GE(moves.size(), 4u);
        EXPECT_EQ(moves.front(), 10);
        for (std::size_t i = 1; i < moves.size(); ++i) {
            const double want = i == 1 ? r.delay : r.interval;
            EXPECT_GT(Gap(moves[i - 1], moves[i]), want - 1e-6);
            EXPECT_LE(Gap(moves[i - 1], moves[i]), want + kFrame + 1e-6);
        }
        EXPECT_EQ(p.at().x, static_cast<float>(moves.size()));
    }
    {
        // Pressed anew, it moves in the frame of the press whatever the repeat timer says.
        Play p(setUp + "10 tap MoveRight\n12 tap MoveRight\n14 tap MoveRight\n", false);
        p.To(20);
        EXPECT_EQ(p.FramesOf("moveSound"), (std::vector<long>{10, 12, 14}));
        EXPECT_EQ(p.at().x, 3);
    }
    {
        // Both held: only right moves, until the wall answers with the error sound at half volume.
        // (Left, pressed first, is refused by the wall; each press is served, in its own frame.)
        Play p(setUp + "10 press MoveLeft\n12 press MoveRight\n", false);
        const auto track = p.Track(140);
        for (std::size_t i = 1; i < track.size(); ++i) EXPECT_GE(track[i].x, track[i - 1].x);
        EXPECT_EQ(p.at().x, 8);  // the O's right column stands in column 9
        ASSERT_FALSE(p.FramesOf("errorSound").empty());
        for (float v : p.VolumesOf("errorSound")) EXPECT_FLOAT_EQ(v, 0.5f);
        EXPECT_EQ(p.FramesOf("moveSound").size(), 8u);
    }
}

TEST(ControllerLoop, GravityWaitsForAFrameSpentOnASideMoveOrOnRotate) {
    // Gravity is due in frame 0 of a game.
    const struct {
        const char* script;
        float yAfterFrame0, yAfterFrame1;
    } cases[] = {
        {"", 24, 24},
        {"0 tap Rotate\n", 25, 24},
        {"0 tap MoveRight\n", 25, 24},
        {"0 press Rotate\n", 25, 24},  // held on: only the frame it went down in is spent
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        Play p(std::string("0 spawn ShapeO\n") + c.script);
        p.To(1);
        EXPECT_EQ(p.at().y, c.yAfterFrame0);
        p.To(2);
        EXPECT_EQ(p.at().y, c.yAfterFrame1);
    }
}

TEST(ControllerLoop, ARightSwipeRepeatsEveryQuarterSecondAndOnceMoreOnRelease) {
    Play p("0 spawn ShapeO\n0 move -4 -14\n10 touch began 500 500\n11 touch moved 530 500\n60 touch ended 530 500\n", false);
    p.To(80);
    const auto moves = p.FramesOf("moveSound");
    ASSERT_EQ(moves.size(), 5u);
    EXPECT_LE(moves.front(), 12);
    for (std::size_t i = 1; i + 1 < moves.size(); ++i) {
        EXPECT_GT(Gap(moves[i - 1], moves[i]), 0.25 - 1e-6);
        EXPECT_LE(Gap(moves[i - 1], moves[i]), 0.25 + 2 * kFrame);
    }
    // The release moves whatever the repeat timer says.
    EXPECT_GE(moves.back(), 60);
    EXPECT_LE(moves.back(), 61);
    EXPECT_LT(Gap(moves[moves.size() - 2], moves.back()), 0.25);
    EXPECT_EQ(p.at().x, 5);
    // The dominant axis decides; equal sizes count as vertical, (0, 0) as up.
    using D = game::GameController::Direction;
    const std::pair<eng::Vec2, D> directions[] = {{{30, 2}, D::right}, {{-30, 29}, D::left}, {{10, -10}, D::down},
                                                   {{10, 10}, D::up},   {{0, 0}, D::up},      {{0, -3}, D::down}};
    for (const auto& [v, d] : directions) EXPECT_EQ(game::GameController::GetDirection(v), d) << v.x << ", " << v.y;
}

TEST(ControllerLoop, ShortDragsTapsAndDownSwipes) {
    const std::string setUp = "0 spawn ShapeO\n0 move 0 -14\n";
    {
        // Never past the threshold, yet the release still moves once.
        Play p(setUp + "10 touch began 500 500\n11 touch moved 510 500\n20 touch ended 510 500\n", false);
        p.To(40);
        EXPECT_EQ(p.FramesOf("moveSound").size(), 1u);
        EXPECT_EQ(p.at().x, 5);
    }
    {
        // A tap ends with (0, 0), which reads as up: nothing moves, nothing sounds.
        Play p(setUp + "10 touch began 500 500\n14 touch ended 500 500\n", false);
        p.To(10);
        const eng::Vec3 before = p.at();
        p.To(40);
        EXPECT_EQ(p.at(), before);
        EXPECT_TRUE(p.world().Sounds().empty());
    }
    {
        // Down: at most one row per 0.05 s while the finger is down. The release adds nothing: at
        // most the step of the swipe last announced is still to come.
        Play p(setUp + "10 touch began 500 500\n11 touch moved 500 470\n41 touch ended 500 470\n", false);
        p.To(10);
        const float y0 = p.at().y;
        const auto track = p.Track(70);
        std::vector<long> falls;
        for (std::size_t i = 1; i < track.size(); ++i)
            if (track[i].y < track[i - 1].y) falls.push_back(10 + static_cast<long>(i));
        ASSERT_GE(falls.size(), 6u);
        for (std::size_t i = 1; i < falls.size(); ++i) EXPECT_GT(Gap(falls[i - 1], falls[i]), 0.05 - 1e-6);
        EXPECT_LE(falls.back(), 41 + 4);
        EXPECT_EQ(p.at().y, y0 - static_cast<float>(falls.size()));
        EXPECT_TRUE(p.FramesOf("moveSound").empty());
    }
}

TEST(ControllerLoop, TheHeldDropButtonAlternatesWithGravityAndIsLetGoAtTheLanding) {
    // Pivot 11 after frame 0: ten rows above the floor, so the fast-drop step is the refused one.
    Play p("0 spawn ShapeO\n0 move 0 -13\n5 pointer down DropButton\n40 pointer up DropButton\n40 pointer down DropButton\n");
    p.To(5);
    ASSERT_NE(p.gc->joybutton.get(), nullptr);
    game::Shape* dropped = &p.piece();
    const auto track = p.Track(15);
    EXPECT_TRUE(p.gc->joybutton->Pressed);
    for (std::size_t i = 0; i < track.size(); ++i) EXPECT_EQ(track[i].y, 10 - static_cast<float>(i)) << "frame " << 5 + i;
    EXPECT_EQ(p.FramesOf("movedownSound"), (std::vector<long>{5, 7, 9, 11, 13}));
    p.To(16);
    EXPECT_NE(p.gc->activeShape.get(), dropped);
    EXPECT_EQ(p.FramesOf("errorSound"), std::vector<long>{15});
    EXPECT_EQ(p.FramesOf("dropSound"), std::vector<long>{15});
    EXPECT_FALSE(p.gc->joybutton->Pressed);
    // The finger stays on the button: the next piece is not fast-dropped...
    p.To(40);
    EXPECT_EQ(p.FramesOf("movedownSound").size(), 5u);
    // ...until it is put down anew.
    p.To(42);
    EXPECT_EQ(p.FramesOf("movedownSound").size(), 6u);
    for (float v : p.VolumesOf("movedownSound")) EXPECT_FLOAT_EQ(v, 1.0f);
    EXPECT_EQ(p.VolumesOf("errorSound"), std::vector<float>{1.0f});
    EXPECT_EQ(p.VolumesOf("dropSound"), std::vector<float>{0.75f});
}

// What the player can still do while paused, and what not, is in controls_test.cpp.
TEST(ControllerLoop, PauseStopsTheClockAndAnySceneButtonSetsItGoingAgain) {
    Play p("0 spawn ShapeO\n0 move -4 -14\n5 tap Pause\n100 tap Pause\n130 tap Pause\n140 call GameController.Restart\n");
    p.To(6);
    ASSERT_TRUE(p.gc->isPaused);
    EXPECT_EQ(p.world().TimeScale(), 0.0f);
    EXPECT_TRUE(p.gc->pausePanel->activeSelf());
    auto* sm = p.world().FindComponent<game::SoundManager>();
    ASSERT_EQ(p.gc->soundManager(), sm);  // the controller plays through the scene's one
    EXPECT_FLOAT_EQ(sm->musicSource->volume, sm->musicVolume * 0.25f);
    const double frozen = p.world().TimeExact();
    const eng::Vec3 start = p.at();
    p.To(99);
    // No gravity, no time.
    EXPECT_EQ(p.at(), start);
    EXPECT_EQ(p.world().TimeExact(), frozen);
    p.To(101);
    EXPECT_FALSE(p.gc->isPaused);
    EXPECT_EQ(p.world().TimeScale(), 1.0f);
    EXPECT_FALSE(p.gc->pausePanel->activeSelf());
    EXPECT_FLOAT_EQ(sm->musicSource->volume, sm->musicVolume);
    p.To(120);
    EXPECT_GT(p.world().TimeExact(), frozen);
    // A scene button pressed during pause sets the clock going before the new scene starts.
    p.To(131);
    ASSERT_EQ(p.world().TimeScale(), 0.0f);
    const eng::Ref<game::GameController> old = p.gc;
    p.To(142);
    EXPECT_EQ(p.world().TimeScale(), 1.0f);
    EXPECT_EQ(old.get(), nullptr);
    game::GameController* fresh = scenario::Controller(p.world());
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->isPaused);
}

// Columns 4 and 5 hold cells up to `top`; an O falls onto them.
std::string Stack(int top) {
    std::string s;
    for (int y = 0; y <= top; ++y) s += "0 cell 4 " + std::to_string(y) + "\n0 cell 5 " + std::to_string(y) + "\n";
    return s + "0 spawn ShapeO\n";
}

TEST(ControllerLoop, APieceRestingWithACellInRow23EndsTheGameOneInRow22Lands) {
    {
        Play p(Stack(20) + "1 press MoveDown\n");
        p.To(1);
        game::Shape* o = &p.piece();
        p.To(30);
        EXPECT_FALSE(p.gc->gameOver());
        EXPECT_NE(p.gc->activeShape.get(), o);
        ASSERT_NE(p.gc->board()->At(4, 22), nullptr);
        EXPECT_EQ(p.gc->board()->At(4, 22)->parent(), &o->entity());
    }
    // Fast-dropped from pivot 25: the third step, a fast-drop one, is refused over the limit.
    Play p(Stack(21) + "0 move 0 1\n2 pointer down DropButton\n40 tap MoveLeft\n45 call GameController.TogglePause\n" +
           "100 call GameController.Restart\n");
    p.To(1);
    game::Shape* o = &p.piece();
    p.To(5);
    ASSERT_TRUE(p.gc->gameOver());
    EXPECT_EQ(p.FramesOf("gameOverSound"), std::vector<long>{4});
    EXPECT_EQ(p.FramesOf("errorSound"), std::vector<long>{4});
    EXPECT_TRUE(p.gc->joybutton->Pressed);  // a game over keeps the button as it is
    // The last piece stays where it came to rest, outside the grid.
    EXPECT_EQ(p.gc->activeShape.get(), o);
    EXPECT_EQ(p.at().y, 23);
    EXPECT_EQ(p.gc->board()->At(4, 22), nullptr);
    EXPECT_TRUE(p.FramesOf("bestscoreSound").empty());
    EXPECT_EQ(p.VolumesOf("gameOverSound"), std::vector<float>{1.0f});  // 5 x 1.0, clamped
    EXPECT_EQ(p.gc->gameOverFx->allParticles.front()->plays(), 1);
    for (auto* panel : {p.gc->rightPanel.get(), p.gc->downPanel.get(), p.gc->rotatePanel.get(), p.gc->leftPanel.get()})
        EXPECT_FALSE(panel->activeSelf()) << panel->name();
    EXPECT_FALSE(p.gc->cupbest->activeSelf());
    auto* sm = p.gc->scoreManager();
    EXPECT_FALSE(sm->scoreText->enabled());
    EXPECT_FALSE(sm->hscoreText->enabled());
    EXPECT_EQ(sm->scoreText1->text, sm->scoreText->text);
    EXPECT_EQ(sm->hscoreText1->text, sm->hscoreText->text);
    EXPECT_FALSE(p.gc->gameOverPanel->activeSelf());
    p.To(4 + 88);
    EXPECT_FALSE(p.gc->gameOverPanel->activeSelf());
    p.To(4 + 92);
    EXPECT_TRUE(p.gc->gameOverPanel->activeSelf());
    // Input and pause are refused; the ghost is still drawn.
    EXPECT_EQ(p.at().x, 4);
    EXPECT_FALSE(p.gc->isPaused);
    EXPECT_EQ(p.world().TimeScale(), 1.0f);
    EXPECT_FALSE(p.session->Dump()["game"]["ghost"].is_null());
    // Only a scene load leaves it: a fresh game.
    const eng::Ref<game::GameController> old = p.gc;
    p.To(102);
    EXPECT_EQ(old.get(), nullptr);
    game::GameController* fresh = scenario::Controller(p.world());
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->gameOver());
    EXPECT_NE(fresh->activeShape.get(), nullptr);
    EXPECT_EQ(p.session->Dump()["game"]["grid"].back(), "..........");
}

TEST(ControllerLoop, EffectVolumesFollowFxVolumeClampedAndNothingPlaysWithEffectsOff) {
    Play p("");
    p.To(1);
    auto* sm = p.world().FindComponent<game::SoundManager>();
    ASSERT_EQ(p.gc->soundManager(), sm);  // the controller plays through the scene's one
    const struct {
        float fxVolume, multiplier, heard;
    } cases[] = {{1, 0.75f, 0.75f}, {1, 5, 1}, {0.2f, 0.5f, 0.1f}, {0.2f, 5, 1}, {0.02f, 1, 0.05f}};
    for (const auto& c : cases) {
        sm->fxVolume = c.fxVolume;
        p.gc->PlaySound(sm->holdSound, c.multiplier);
        EXPECT_FLOAT_EQ(p.world().Sounds().back().volume, c.heard) << c.fxVolume << " x " << c.multiplier;
    }
    const std::size_t n = p.world().Sounds().size();
    p.gc->PlaySound(nullptr, 1);
    sm->fxEnabled = false;
    p.gc->PlaySound(sm->holdSound, 1);
    EXPECT_EQ(p.world().Sounds().size(), n);
}

// Counts the interstitial requests that get through the facade.
class CountingInterstitial : public eng::Component {
public:
    int shows = 0;
    void ShowInterstitialVideo() { ++shows; }
};

TEST(ControllerLoop, TheGameAsksForTwoInterstitialsAtStartUpWhichTheFacadeDropsOffline) {
    for (const bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "offline" : "online");
        game::Singleton<game::AdsControl>::ResetForTests();
        auto o = scenario::GameOptions();
        o.offline = offline;
        Play p("", true, o);
        // Each session has its own registry, so the stand-in is registered afresh.
        p.session->host().types.Register<CountingInterstitial>("CountingInterstitial")
            .Operation("ShowInterstitialVideo", &CountingInterstitial::ShowInterstitialVideo);
        auto* fake = p.world().AddComponent<CountingInterstitial>(*p.world().CreateEntity("Interstitial"));
        game::AdsControl::interstitialInstance = fake;
        p.To(30);
        EXPECT_EQ(fake->shows, offline ? 0 : 2);
        EXPECT_FALSE(p.gc->gameOver());
        EXPECT_NE(p.gc->activeShape.get(), nullptr);
        game::AdsControl::ClearRegistrationsForTests();
    }
    game::Singleton<game::AdsControl>::ResetForTests();
}

}  // namespace
