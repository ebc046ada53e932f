// The invariant checker against a real game: silent while the game plays by its rules, and
// naming the fault for each way the board, the pieces, the score or the store can go wrong.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "game/GameHooks.h"
#include "game/core/Board.h"
#include "game/core/GameController.h"
#include "game/core/Ghost.h"
#include "game/core/Holder.h"
#include "game/core/ScoreManager.h"
#include "game/core/Shape.h"
#include "game/core/Spawner.h"
#include "game/core/Vectorf.h"
#include "tests/soak/Invariants.h"
#include "tests/soak/SoakPlayer.h"

namespace {

using game::Vectorf;

// Holds a game and the checker that watches it. The checker compares a frame with the one it saw
// before, so the two belong together and are renewed together.
class InvariantsTest : public ::testing::Test {
public:
    void SetUp() override { Fresh(); }
    void TearDown() override { session_.reset(); }

    // A new game and a new checker that has watched it from its first frame.
    void Fresh() {
        // The old game is gone before the new one is built, so two sessions never exist side by
        // side.
        TearDown();
        // A checker kept from the last case would take the jump to a new game for a fault.
        checker_ = soak::Invariants();
        soak::SoakOptions o;
        o.seed = 4;
        o.assetsDir = CELLFALL_ASSETS;
        // One piece fast-dropped to the floor; by frame 120 the next one is full size at the top.
        session_ = std::make_unique<app::HeadlessSession>(soak::SoakPlayer::SessionOptions(o), "20 press FastDrop\n", "invariants");
        // Checking every frame shows the checker silent in normal play and leaves it with frame
        // 120 as the state to compare with.
        for (int i = 0; i < 120; ++i) {
            session_->Step();
            ASSERT_EQ(checker_.Check(w()), "") << "frame " << i;
        }
        // The cases use the landed cell and the active piece without looking, so both are made
        // sure of here.
        ASSERT_NE(Landed(), nullptr);
        ASSERT_GT(gc().activeShape->entity().LossyScale(), 0.999f);
    }

    eng::World& w() { return session_->world(); }
    // References from these helpers belong to the current session and must not be kept across a
    // call of Fresh.
    game::GameController& gc() { return *w().FindComponent<game::GameController>(); }
    game::Board& board() { return *gc().board(); }
    // Searches column by column from x 0, each from y 0 up, and gives the first cell found, or
    // null on an empty board.
    eng::Entity* Landed() {
        for (int x = 0; x < board().width; ++x)
            for (int y = 0; y < board().height; ++y)
                if (eng::Entity* c = board().At(x, y)) return c;
        return nullptr;
    }

    std::unique_ptr<app::HeadlessSession> session_;
    soak::Invariants checker_;
};

TEST_F(InvariantsTest, NamesEachFaultAndLetsTheRulesThrough) {
    struct Case {
        const char* what;
        std::function<void(InvariantsTest&)> change;
        const char* expected;  // empty: the change keeps the rules
    };
    const Case cases[] = {
        {"a stored cell moved off its slot", [](InvariantsTest& t) { t.Landed()->Translate({1, 0, 0}); }, "sits at"},
        {"a landed cell dropped from the grid",
         [](InvariantsTest& t) {
             const eng::Vec3 p = t.Landed()->Position();
             t.board().grid[static_cast<std::size_t>(Vectorf::Cell(p.x) * t.board().height + Vectorf::Cell(p.y))].reset();
         },
         "is not in the grid"},
        {"a landed cell under the active piece",
         [](InvariantsTest& t) {
             const eng::Vec3 p = t.gc().activeShape->Cells().front()->Position();
             ASSERT_EQ(game::ScenarioCell(t.w(), Vectorf::Cell(p.x), Vectorf::Cell(p.y)), "");
         },
         "shares slot"},
        {"two active cells in one slot",
         [](InvariantsTest& t) {
             const auto& cells = t.gc().activeShape->Cells();
             cells[0]->SetPosition(cells[1]->Position());
         },
         "two cells of the active piece"},
        {"the active piece destroyed", [](InvariantsTest& t) { t.w().Destroy(&t.gc().activeShape->entity()); }, "no live active piece"},
        {"a queued piece destroyed", [](InvariantsTest& t) { t.w().Destroy(&t.gc().spawner()->queue()[1]->entity()); }, "queue entry 1"},
        {"the ghost copy gone", [](InvariantsTest& t) { t.gc().ghost->Reset(); }, "no live ghost copy"},
        {"points no row count gives",
         [](InvariantsTest& t) {
             t.gc().scoreManager()->ScoreLines(1);
             t.gc().scoreManager()->ScoreLines(1);
         },
         "grew by 80"},
        {"a level without a score", [](InvariantsTest& t) { t.gc().scoreManager()->LevelUp(); }, "without a score"},
        // The store takes no lower best once it holds one; a store opened afresh may hold anything.
        {"the stored highscore lowered",
         [](InvariantsTest& t) {
             t.w().store().OpenInMemory();
             t.w().store().Set("highscore", -5);
         },
         "highscore fell"},
        {"one row at level 1", [](InvariantsTest& t) { t.gc().scoreManager()->ScoreLines(1); }, ""},
        {"three rows: the lines run out and the level goes up", [](InvariantsTest& t) { t.gc().scoreManager()->ScoreLines(3); }, ""},
        {"four rows count as 1200", [](InvariantsTest& t) { t.gc().scoreManager()->ScoreLines(4); }, ""},
        {"a new best score", [](InvariantsTest& t) { t.w().store().Set("highscore", 5000); }, ""},
        {"a watched video's carry: score, level and lines jump", [](InvariantsTest& t) { t.gc().TakeReward({1280, 2, 4, 0.275f}); }, ""},
        {"the same jump without a reward",
         [](InvariantsTest& t) { t.gc().scoreManager()->CarryOn(1280, 2, 4); }, "not 40/100/300/1200 x level"},
        {"a piece moved while paused",
         [](InvariantsTest& t) {
             t.gc().TogglePause();
             ASSERT_EQ(t.checker_.Check(t.w()), "");
             t.gc().activeShape->entity().Translate({1, 0, 0});
         },
         "moved while paused"},
        {"a piece held while paused",
         [](InvariantsTest& t) {
             t.gc().TogglePause();
             ASSERT_EQ(t.checker_.Check(t.w()), "");
             t.gc().holder()->Catch(t.gc().activeShape.get());
         },
         "changed while paused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        if (HasFatalFailure()) return;
        c.change(*this);
        const std::string found = checker_.Check(w());
        if (*c.expected == '\0') EXPECT_EQ(found, "");
        else EXPECT_NE(found.find(c.expected), std::string::npos) << found;
    }
}

// Checks after every clear, because the checker judges the growth since its last look: 200 and 80
// taken together would be 280, which is no clear at level 2.
TEST_F(InvariantsTest, ALevelUpStartsTheNextLevelsLines) {
    game::ScoreManager& sm = *gc().scoreManager();
    sm.ScoreLines(3);  // level 2, five lines to go
    EXPECT_EQ(checker_.Check(w()), "");
    sm.ScoreLines(2);  // 200 points at level 2, three lines left
    EXPECT_EQ(checker_.Check(w()), "");
    sm.ScoreLines(1);  // 40 x 2, two lines left
    EXPECT_EQ(checker_.Check(w()), "");
    sm.ScoreLines(4);  // the lines run out: level 3 with seven lines
    EXPECT_EQ(checker_.Check(w()), "");
    // Four rows against two lines left still raise the level by one only.
    EXPECT_EQ(sm.level, 3);
}

TEST_F(InvariantsTest, ExtraRulesAreCheckedAfterTheBuiltInOnes) {
    // A rule answers with an empty text while it is kept. At frame 120 the comparison is still
    // false, so the first check is silent and one step more brings the message.
    checker_.AddRule([](eng::World& world) { return world.FramesRun() > 120 ? std::string("past frame 120") : std::string(); });
    EXPECT_EQ(checker_.Check(w()), "");
    session_->Step();
    EXPECT_EQ(checker_.Check(w()), "past frame 120");
}

}  // namespace
