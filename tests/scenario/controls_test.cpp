// The controls as a player leans on them: a held fast drop stops at the landing whatever holds it,
// a pause freezes everything but its own buttons, a press is never lost to a repeat that took its
// frame, held keys repeat after a first delay, and the hard drop lands a piece in one press.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Scenario.h"
#include "game/core/Ghost.h"
#include "game/core/Holder.h"
#include "game/core/ScoreManager.h"
#include "game/core/Vectorf.h"
#include "game/input/JoyButton.h"

namespace {

struct Play : scenario::Game {
    explicit Play(const std::string& script, bool gravity = true) : Game(script) {
        if (!gravity) gc->dropInterval = 1e6f;
    }
    eng::Vec3 at() { return piece().entity().Position(); }
    long Count(const std::string& clip) {
        long n = 0;
        for (const auto& s : world().Sounds()) n += s.clip == clip;
        return n;
    }
    std::vector<std::pair<int, int>> Cells() {
        std::vector<std::pair<int, int>> out;
        for (eng::Entity* c : piece().entity().children())
            out.emplace_back(game::Vectorf::Cell(c->Position().x), game::Vectorf::Cell(c->Position().y));
        return out;
    }
};

// Every way of holding the fast drop, held from frame 60 through frame 200.
TEST(Controls, AHeldFastDropEndsAtTheLandingWhateverHoldsIt) {
    const std::vector<std::string> holds = {
        "60 key Space down\n", "60 press FastDrop\n", "60 key PadB down\n", "60 key PadRightShoulder down\n",
        "60 pointer down DropButton\n"};
    for (const std::string& hold : holds) {
        SCOPED_TRACE(hold);
        Play r(hold);
        r.To(60);
        game::Shape* first = &r.piece();
        while (r.gc->activeShape.get() == first && r.world().FramesRun() < 120) r.To(r.world().FramesRun() + 1);
        ASSERT_NE(r.gc->activeShape.get(), first) << "the first piece never landed";
        EXPECT_FALSE(r.gc->joybutton->Pressed);
        const long landed = r.world().FramesRun();
        const long drops = r.Count("movedownSound");
        // The next piece falls by gravity alone: a row each 0.6 s once it has grown.
        r.To(200);
        EXPECT_EQ(r.Count("movedownSound"), drops);
        EXPECT_GE(r.at().y, 25 - static_cast<float>(200 - landed) / 36 - 1);
    }
}

TEST(Controls, WhilePausedOnlyUnpausingActsAndNothingFromThePauseActsAfterIt) {
    // Everything a player can do with the game, done while it is paused; P again at 100 goes on.
    const std::string during =
        "20 tap MoveRight\n22 tap MoveLeft\n24 tap Hold\n26 tap HardDrop\n28 tap Rotate\n"
        "30 touch began 500 500\n32 touch moved 700 500\n34 touch ended 700 500\n"
        "40 touch began 500 500\n42 touch moved 300 500\n44 touch ended 300 500\n"
        "50 key Space down\n52 key Space up\n54 pointer down DropButton\n"
        "56 call GameController.MoveRight\n57 call GameController.MoveLeft\n58 call GameController.Hold\n"
        "59 call GameController.Turn\n60 call GameController.HardDrop\n61 call GameController.MoveDown\n"
        "62 press MoveRight\n70 touch began 500 500\n72 touch moved 500 300\n";
    Play r("0 spawn ShapeT\n0 move 0 -10\n10 tap Pause\n" + during + "100 tap Pause\n", false);
    r.To(11);
    ASSERT_TRUE(r.gc->isPaused);
    const auto cells = r.Cells();
    game::Shape* piece = &r.piece();
    r.To(100);
    EXPECT_EQ(r.Cells(), cells);
    EXPECT_EQ(r.gc->holder()->heldShape.get(), nullptr);
    EXPECT_EQ(r.Count("moveSound") + r.Count("holdSound") + r.Count("rotateSound") + r.Count("movedownSound") +
                  r.Count("dropSound") + r.Count("errorSound"),
              0);
    r.To(101);
    ASSERT_FALSE(r.gc->isPaused);
    // The finger and the arrow stay down after the pause ends, and neither counts.
    r.To(160);
    EXPECT_EQ(&r.piece(), piece);
    EXPECT_EQ(r.Cells(), cells);
    EXPECT_FALSE(r.gc->joybutton->Pressed);
    EXPECT_EQ(r.Count("moveSound") + r.Count("rotateSound") + r.Count("movedownSound"), 0);
    // Let go and pressed anew, the arrow moves again.
    r.session->Add("160 release MoveRight\n161 touch ended 500 300\n165 tap MoveRight\n");
    r.To(170);
    EXPECT_EQ(r.at().x, 5);
}

// A press of `button` at each of 36 frames in a row while `held` keeps a repeat going: how many
// were served (`served` tells), each within a few frames and once.
template <class Served>
int ServedDuringRepeats(const std::string& setUp, const std::string& button, Served served) {
    int n = 0;
    for (int k = 0; k < 36; ++k) {
        Play r(setUp + std::to_string(30 + k) + " tap " + button + "\n", false);
        r.To(30 + k + 4);
        n += served(r);
    }
    return n;
}

TEST(Controls, APressInAFrameTakenByARepeatIsServedInTheNextFreeFrame) {
    const std::string softDrop = "0 spawn ShapeO\n0 move 0 -5\n20 press MoveDown\n";
    const std::string heldArrow = "0 spawn ShapeO\n0 move -4 -10\n20 press MoveRight\n";
    auto paused = [](Play& r) {
        const bool on = r.gc->isPaused;
        r.To(r.world().FramesRun() + 8);
        return on && r.gc->isPaused;  // served once: a second toggle would have let go of it
    };
    auto held = [](Play& r) {
        const bool on = r.gc->holder()->heldShape.get() != nullptr;
        r.To(r.world().FramesRun() + 8);
        return on && r.Count("holdSound") == 1 && r.Count("errorSound") == 0;
    };
    EXPECT_EQ(ServedDuringRepeats(softDrop, "Pause", paused), 36);
    EXPECT_EQ(ServedDuringRepeats(softDrop, "Hold", held), 36);
    EXPECT_EQ(ServedDuringRepeats(heldArrow, "Pause", paused), 36);
    EXPECT_EQ(ServedDuringRepeats(heldArrow, "Hold", held), 36);
    // Right held against the wall, its repeats refused: a left press in any frame moves the piece
    // off the wall once, and the next right repeat waits for the first-repeat delay.
    EXPECT_EQ(ServedDuringRepeats("0 spawn ShapeO\n0 move 4 -10\n20 press MoveRight\n", "MoveLeft",
                                  [](Play& r) { return r.Count("moveSound") == 1 && r.at().x == 7; }),
              36);
}

TEST(Controls, AKeptPressIsDroppedWhenItCannotBeServedWithinAFewFrames) {
    // The held fast drop takes every frame until the landing, some 20 frames on: the hold pressed
    // at its start would come far too late by then, so it never comes.
    Play r("0 spawn ShapeO\n0 move 0 -10\n5 press FastDrop\n8 tap Hold\n", false);
    r.To(1);
    game::Shape* first = &r.piece();
    r.To(60);
    EXPECT_NE(r.gc->activeShape.get(), first);
    EXPECT_EQ(r.gc->holder()->heldShape.get(), nullptr);
}

}  // namespace

namespace {

std::vector<std::pair<int, int>> CellsOf(const game::Shape& s) {
    std::vector<std::pair<int, int>> out;
    for (eng::Entity* c : s.entity().children())
        out.emplace_back(game::Vectorf::Cell(c->Position().x), game::Vectorf::Cell(c->Position().y));
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Controls, OneHardDropPressLandsThePieceWhereTheGhostShowedIt) {
    // A grown T over a floor with a step in it; each way of pressing the hard drop, held 40 frames.
    const std::string setUp = "0 cell 3 0\n0 cell 3 1\n0 spawn ShapeT\n0 move -1 -6\n";
    for (const std::string& press : {std::string("20 key X down\n60 key X up\n"), std::string("20 key PadY down\n60 key PadY up\n"),
                                     std::string("20 press HardDrop\n60 release HardDrop\n"),
                                     std::string("20 call GameController.HardDrop\n")}) {
        SCOPED_TRACE(press);
        Play p(setUp + press, false);
        p.To(20);
        game::Shape* t = &p.piece();
        ASSERT_NE(p.gc->ghost->copy(), nullptr);
        const auto ghost = CellsOf(*p.gc->ghost->copy());
        ASSERT_NE(ghost, CellsOf(*t));
        p.To(21);
        ASSERT_NE(p.gc->activeShape.get(), t);  // landed at once
        EXPECT_EQ(CellsOf(*t), ghost);
        for (const auto& [x, y] : ghost) EXPECT_EQ(p.gc->board()->At(x, y)->parent(), &t->entity());
        EXPECT_EQ(p.Count("dropSound"), 1);
        // Held on, it drops nothing more: the next piece waits for gravity.
        game::Shape* next = &p.piece();
        p.To(60);
        EXPECT_EQ(p.gc->activeShape.get(), next);
        EXPECT_EQ(p.Count("dropSound"), 1);
    }
}

TEST(Controls, AHardDropDoesNothingWhileThePieceGrowsAndEndsTheGameOverTheLimit) {
    {
        Play p("5 tap HardDrop\n");
        p.To(5);
        game::Shape* growing = &p.piece();
        p.To(6);
        EXPECT_EQ(p.gc->activeShape.get(), growing);
        EXPECT_EQ(p.Count("dropSound"), 0);
        EXPECT_EQ(p.Count("errorSound"), 1);
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 30; ++y) EXPECT_EQ(p.gc->board()->At(x, y), nullptr);
    }
    // Columns 4 and 5 filled to row 21: an O dropped on them rests with a cell in row 23.
    std::string stack;
    for (int y = 0; y <= 21; ++y) stack += "0 cell 4 " + std::to_string(y) + "\n0 cell 5 " + std::to_string(y) + "\n";
    Play p(stack + "0 spawn ShapeO\n0 move 0 1\n3 tap HardDrop\n");
    p.To(4);
    EXPECT_TRUE(p.gc->gameOver());
    EXPECT_EQ(p.Count("gameOverSound"), 1);
}

}  // namespace
