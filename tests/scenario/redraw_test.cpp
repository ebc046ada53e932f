// A window builds its picture only in frames that asked for one (or while particles play), so
// every change of the picture must come with a redraw request. These play the menu and the
// game headless, build the picture after every frame, and name the frames where it changed
// while nobody asked; and they check that still screens ask for nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scenario.h"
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

TEST(Redraw, EveryChangeOfThePictureAskedForOne) {
    struct Case {
        const char* what;
        std::string script;
        headless::Options options;
        long frames;
    };
    const std::vector<Case> cases = {
        {"menu, then Play", "240 click PlayButton\n", Menu(), 400},
        {"moves, turns, hold, pause", "5 tap MoveLeft\n20 tap Rotate\n40 tap MoveRight\n60 tap Hold\n80 tap Pause\n140 tap Pause\n"
                                      "150 press MoveDown\n200 release MoveDown\n",
         scenario::WithEffects(3), 400},
        {"a row clears", RowToClear() + "2 press MoveDown\n", scenario::WithEffects(), 300},
        {"fast drops to game over", "0 key Space down\n", scenario::WithEffects(7), 1500},
    };
    for (const Case& c : cases) {
        auto s = scenario::Start(c.script, c.options);
        const Watch watch = WatchPicture(*s, c.frames);
        EXPECT_TRUE(watch.unasked.empty()) << c.what << ": the picture changed unasked in " << watch.unasked.size()
                                           << " frames, first " << (watch.unasked.empty() ? -1 : watch.unasked.front());
        EXPECT_GT(watch.asked, 0) << c.what;
    }
}

TEST(Redraw, APausedGameAsksForNothing) {
    auto s = scenario::Start("5 tap MoveLeft\n30 tap Pause\n", scenario::WithEffects());
    s->Run(60);  // the pause panel has come up
    const Watch watch = WatchPicture(*s, 240);
    EXPECT_EQ(watch.asked, 0);
    EXPECT_TRUE(watch.unasked.empty());
}

TEST(Redraw, AFallingPieceAsksOnlyWhenItMoves) {
    auto s = scenario::Start("", scenario::WithEffects());
    s->Run(30);
    const Watch watch = WatchPicture(*s, 240);  // 4 s at level 1: a handful of gravity steps
    EXPECT_TRUE(watch.unasked.empty());
    EXPECT_LT(watch.asked, 24) << "asked in " << watch.asked << " of 240 frames";
}

}  // namespace
