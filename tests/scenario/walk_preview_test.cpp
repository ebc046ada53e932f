// The walking cell made visible: the outline drawn on the reference cell's next place is where
// the next rotation request puts it, or absent when the request is refused, in every state of
// every kind, out in the open, at the board's edges and between landed cells.
#include <gtest/gtest.h>

#include <filesystem>

#include <iostream>
#include <optional>
#include <string>

#include "Scenario.h"
#include "game/core/Vectorf.h"
#include "game/rotation/Block.h"
#include "game/rotation/RotationTable.h"
#include "game/rotation/WalkPreview.h"

namespace {

using game::Vectorf;

struct Cell {
    int x, y;
    bool operator==(const Cell&) const = default;
};

Cell GridCell(eng::Vec3 p) { return {Vectorf::Cell(p.x), Vectorf::Cell(p.y)}; }

// What is drawn: the "Walk Next" picture's cell while it is shown.
std::optional<Cell> DrawnNext(eng::World& w) {
    eng::Entity* e = w.FindByName("Walk Next");
    if (!e || !e->activeSelf()) return std::nullopt;
    return GridCell(e->Position());
}

struct Counts {
    int stepped = 0, refused = 0;
};

// Presses the rotate button `presses` times on a piece of `kind` with its pivot at (x, y) and
// the given landed cells; before each press the drawn outline and the dump's answer must agree,
// and the press must put the reference cell exactly there, or leave it and its letter alone.
void WalkAndCompare(const std::string& kind, int x, int y, const std::string& cells, int presses, Counts& counts) {
    SCOPED_TRACE(kind + " at (" + std::to_string(x) + ", " + std::to_string(y) + ")" + (cells.empty() ? "" : " among cells"));
    scenario::Game g("0 spawn " + kind + "\n" + cells + "5 move " + std::to_string(x - 4) + " " + std::to_string(y - 25) + "\n");
    g.To(7);
    for (int k = 0; k < presses; ++k) {
        game::Shape* s = g.gc->activeShape.get();
        if (!s || s->entity().name() != kind + "(Clone)" || g.gc->gameOver()) return;  // it landed
        game::Block* block = s->rtobj->GetComponent<game::Block>();
        const std::optional<eng::Vec2> told = game::WalkPreview::NextReference(g.world());
        const std::optional<Cell> drawn = DrawnNext(g.world());
        ASSERT_EQ(told.has_value(), drawn.has_value()) << "press " << k;
        if (told) {
            ASSERT_EQ((Cell{static_cast<int>(told->x), static_cast<int>(told->y)}), *drawn) << "press " << k;
        }
        const Cell before = GridCell(s->rtobj->Position());
        const std::string letter = block->activeblock;

        g.gc->Turn();

        const Cell after = GridCell(s->rtobj->Position());
        if (drawn) {
            EXPECT_EQ(after, *drawn) << "press " << k << " from state " << letter;
            ++counts.stepped;
        } else {
            EXPECT_EQ(after, before) << "press " << k << " from state " << letter << " moved with no outline";
            EXPECT_EQ(block->activeblock, letter);
            ++counts.refused;
        }
        g.To(g.world().FramesRun() + 4);  // the step lock is released at the next fixed steps
    }
}

TEST(WalkPreview, TheOutlineIsWhereEveryPressOfEveryKindPutsTheCell) {
    const auto table = game::rotation::LoadRotationTableFile(std::filesystem::path(CELLFALL_ASSETS) / "rotation" / "block.json");
    Counts counts;
    for (const auto& section : table.sections) {
        const std::string kind = section.pieceName.substr(0, section.pieceName.size() - 7);
        const int presses = static_cast<int>(section.rows.size()) + 1;
        // Out in the open the whole walk goes round; at the edges, the floor and the top of the
        // section's heights the guards refuse some steps; among landed cells the rays do.
        WalkAndCompare(kind, 4, 10, "", presses, counts);
        for (int x : {0, 1, 8, 9})
            for (int y : {0, 1, 19}) WalkAndCompare(kind, x, y, "", presses, counts);
        WalkAndCompare(kind, 4, 8, "0 cell 6 9\n0 cell 2 7\n0 cell 4 11\n0 cell 5 6\n", presses, counts);
    }
    // Both answers were met often, so neither half of the comparison is empty.
    EXPECT_GT(counts.stepped, 300);
    EXPECT_GT(counts.refused, 300);
    std::cout << "steps " << counts.stepped << ", refusals " << counts.refused << '\n';
}

TEST(WalkPreview, TheMarkSitsOnTheWalkingCellAndTheDumpSaysTheNextPlace) {
    scenario::Game g("0 spawn ShapeT\n5 move 0 -15\n");
    g.To(10);
    eng::Entity* mark = g.world().FindByName("Walk Mark");
    ASSERT_NE(mark, nullptr);
    ASSERT_TRUE(mark->activeSelf());
    EXPECT_EQ(GridCell(mark->Position()), GridCell(g.piece().rtobj->Position()));
    const nlohmann::json active = g.session->Dump()["game"]["active"];
    ASSERT_TRUE(active["nextReference"].is_array());
    const std::optional<Cell> drawn = DrawnNext(g.world());
    ASSERT_TRUE(drawn);
    EXPECT_EQ(active["nextReference"][0].get<int>(), drawn->x);
    EXPECT_EQ(active["nextReference"][1].get<int>(), drawn->y);
    // At the spawn height the section refuses every step: no outline, and the dump says null.
    scenario::Game high("0 spawn ShapeT\n");
    high.To(10);
    EXPECT_FALSE(DrawnNext(high.world()));
    EXPECT_TRUE(high.session->Dump()["game"]["active"]["nextReference"].is_null());
}

// A landed cell beside the piece blocks the next step; its row is then removed while the piece
// stands still, as when rows clear under the next piece: the outline shows at once where the
// press now goes.
TEST(WalkPreview, TheOutlineFollowsRowsRemovedUnderAStillPiece) {
    scenario::Game g("0 spawn ShapeL\n0 cell 5 7\n5 move 0 -17\n");
    g.To(7);
    ASSERT_FALSE(DrawnNext(g.world())) << "the landed cell no longer blocks the step: choose another";
    const Cell pivot = GridCell(g.piece().entity().Position());
    game::Board& board = *g.gc->board();
    board.ClearRow(7);
    board.ShiftRowsDown(8);
    g.To(8);
    ASSERT_EQ(GridCell(g.piece().entity().Position()), pivot);
    const std::optional<eng::Vec2> told = game::WalkPreview::NextReference(g.world());
    const std::optional<Cell> drawn = DrawnNext(g.world());
    ASSERT_TRUE(told);
    ASSERT_TRUE(drawn);
    EXPECT_EQ((Cell{static_cast<int>(told->x), static_cast<int>(told->y)}), *drawn);
    g.gc->Turn();
    EXPECT_EQ(GridCell(g.piece().rtobj->Position()), *drawn);
}

bool Shown(eng::World& w, const char* name) {
    eng::Entity* e = w.FindByName(name);
    return e && e->activeSelf();
}

const eng::Label& Hint(eng::World& w) { return *w.FindComponent<game::WalkPreview>()->hint; }

// While a press would be refused the ring is the crossed one and no outline shows; the first
// refused press of a game says why (up high, or in the way), once, for a few seconds.
TEST(WalkPreview, ARefusedWalkShowsTheCrossedRingAndTheFirstRefusedPressSaysWhy) {
    const struct {
        const char* script;
        int frame;
        game::WalkRefusal why;
        const char* says;  // part of the hint after a press; nullptr: the press walks
    } cases[] = {
        {"0 spawn ShapeT\n", 10, game::WalkRefusal::HighUp, "top rows"},
        {"0 spawn ShapeL\n0 cell 5 7\n5 move 0 -17\n", 7, game::WalkRefusal::Blocked, "No room"},
        {"0 spawn ShapeT\n5 move 0 -15\n", 7, game::WalkRefusal::None, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        scenario::Game g(c.script);
        g.To(c.frame);
        eng::World& w = g.world();
        const bool refused = c.why != game::WalkRefusal::None;
        EXPECT_EQ(game::WalkPreview::Refusal(w), c.why);
        EXPECT_EQ(game::WalkPreview::StepRefused(w), refused);
        EXPECT_EQ(Shown(w, "Walk Refused"), refused);
        EXPECT_EQ(Shown(w, "Walk Mark"), !refused);
        EXPECT_EQ(Shown(w, "Walk Next"), !refused);
        EXPECT_FALSE(Shown(w, "WalkHint"));

        g.gc->Turn();
        g.To(c.frame + 1);
        EXPECT_EQ(Shown(w, "WalkHint"), refused);
        if (!refused) continue;
        EXPECT_NE(Hint(w).text.find(c.says), std::string::npos) << Hint(w).text;
        // Gone after its few seconds, and not said again in this game.
        g.To(c.frame + 1 + 4 * 60);
        EXPECT_FALSE(Shown(w, "WalkHint"));
        g.gc->Turn();
        g.To(g.world().FramesRun() + 1);
        EXPECT_FALSE(Shown(w, "WalkHint"));
    }
}

// The lock right after a step refuses the next request until the next fixed step: that is no
// refusal to explain.
TEST(WalkPreview, TheLockRightAfterAStepIsNotExplained) {
    scenario::Game g("0 spawn ShapeT\n5 move 0 -15\n");
    g.To(7);
    g.gc->Turn();
    g.gc->Turn();  // same frame: the letter is locked
    g.To(9);
    EXPECT_FALSE(Shown(g.world(), "WalkHint"));
}

}  // namespace

