// The board in the real game: validity, storing a landed piece, counting, glowing and removing
// full rows on their timers, and the promises the grid keeps whatever lands where.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "CellScript.h"
#include "Scenario.h"
#include "game/core/ParticlePlayer.h"
#include "game/core/ScoreManager.h"
#include "game/core/Vectorf.h"

namespace {

constexpr double kFrame = 1.0 / 60;

struct Play : scenario::Game {
    using Game::Game;
    game::Board& board() { return *gc->board(); }
    std::vector<std::string> ClipsIn(long frame) {
        std::vector<std::string> out;
        for (const auto& s : world().Sounds())
            if (s.frame == frame) out.push_back(s.clip);
        return out;
    }
    int Stored() {
        int n = 0;
        for (int x = 0; x < board().width; ++x)
            for (int y = 0; y < board().height; ++y) n += board().At(x, y) ? 1 : 0;
        return n;
    }
    // The grid's promise: a slot holds nothing or a live cell that stands exactly there.
    void ExpectGridTrue() {
        for (int x = 0; x < board().width; ++x)
            for (int y = 0; y < board().height; ++y) {
                const eng::Entity* c = board().At(x, y);
                if (!c) continue;
                ASSERT_TRUE(c->alive()) << x << "," << y;
                const eng::Vec3 p = c->Position();
                EXPECT_EQ(game::Vectorf::Cell(p.x), x);
                EXPECT_EQ(game::Vectorf::Cell(p.y), y);
            }
    }
    int GlowPlays(int slot) { return board().rowGlowFx[static_cast<std::size_t>(slot)]->allParticles.front()->plays(); }
    float GlowRow(int slot) { return board().rowGlowFx[static_cast<std::size_t>(slot)]->entity().Position().y; }
};

using scenario::RowBut;

TEST(Board, FullRowsGlowAtTheLandingThenGoLowestFirstAQuarterSecondLaterAndTwoTenthsApart) {
    // Rows 0 and 1 wait for an O in columns 4 and 5; a marker sits on top in column 0.
    Play p(RowBut(0, {4, 5}) + RowBut(1, {4, 5}) + "0 cell 0 2\n0 spawn ShapeO\n0 move 0 -23\n5 tap MoveDown\n");
    p.To(5);
    game::Shape* o = &p.piece();
    eng::Entity* marker = p.board().At(0, 2);
    ASSERT_NE(marker, nullptr);
    p.To(6);
    // Stored where it rests, each slot holding the O's own cell.
    for (auto [x, y] : {std::pair{4, 0}, {5, 0}, {4, 1}, {5, 1}}) {
        ASSERT_NE(p.board().At(x, y), nullptr);
        EXPECT_EQ(p.board().At(x, y)->parent(), &o->entity());
    }
    EXPECT_EQ(p.board().completedRows, 2);
    EXPECT_EQ(p.GlowPlays(0), 1);
    EXPECT_EQ(p.GlowRow(0), 0);
    EXPECT_EQ(p.GlowPlays(1), 1);
    EXPECT_EQ(p.GlowRow(1), 1);
    EXPECT_EQ(p.GlowPlays(2), 0);
    EXPECT_EQ(p.board().rowGlowFx[0]->entity().Position().z, -2);
    // Drop first, then a voice for two rows, then the clear.
    const auto clips = p.ClipsIn(5);
    ASSERT_EQ(clips.size(), 3u);
    EXPECT_EQ(clips[0], "dropSound");
    EXPECT_EQ(clips[1].rfind("vocal", 0), 0u) << clips[1];
    EXPECT_EQ(clips[2], "clearRowSound");
    const auto& sounds = p.world().Sounds();
    ASSERT_GE(sounds.size(), 3u);
    EXPECT_FLOAT_EQ(sounds[sounds.size() - 3].volume, 0.75f);
    EXPECT_FLOAT_EQ(sounds[sounds.size() - 2].volume, 1.0f);
    EXPECT_FLOAT_EQ(sounds[sounds.size() - 1].volume, 1.0f);
    EXPECT_EQ(p.gc->scoreManager()->score(), 100);
    EXPECT_EQ(p.gc->scoreManager()->lines(), 1);

    long first = -1, second = -1;
    for (long f = 6; f < 60 && second < 0; ++f) {
        p.To(f + 1);
        if (first < 0 && marker->Position().y == 1) first = f;
        if (marker->Position().y == 0) second = f;
        p.ExpectGridTrue();
    }
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_GE(static_cast<double>(first - 5) * kFrame, 0.25 - 1e-6);
    EXPECT_LE(static_cast<double>(first - 5) * kFrame, 0.25 + kFrame + 1e-6);
    EXPECT_GE(static_cast<double>(second - first) * kFrame, 0.15 - 1e-6);
    EXPECT_LE(static_cast<double>(second - first) * kFrame, 0.15 + kFrame + 1e-6);
    EXPECT_EQ(p.board().At(0, 0), marker);
    EXPECT_EQ(p.Stored(), 1);
}

TEST(Board, AFifthFullRowHasNoGlowButIsCountedAsFourAndRemoved) {
    // An I fills column 4 of rows 0 to 3; row 4 is full already.
    Play p(RowBut(0, {4}) + RowBut(1, {4}) + RowBut(2, {4}) + RowBut(3, {4}) + RowBut(4, {}) +
           "0 spawn ShapeI\n0 move 0 -23\n5 tap MoveDown\n");
    p.To(6);
    EXPECT_EQ(p.board().completedRows, 5);
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(p.GlowPlays(slot), 1);
        EXPECT_EQ(p.GlowRow(slot), static_cast<float>(slot));
    }
    auto* sm = p.gc->scoreManager();
    EXPECT_EQ(sm->score(), 1200);
    // Three lines to go, four counted: level 2 with five to go, the surplus dropped.
    EXPECT_EQ(sm->level, 2);
    EXPECT_EQ(sm->lines(), 5);
    EXPECT_FLOAT_EQ(p.gc->dropIntervalModded, 0.275f);
    EXPECT_EQ(sm->levelUpFx->allParticles.front()->plays(), 1);
    EXPECT_EQ(p.ClipsIn(5), (std::vector<std::string>{"dropSound", "levelUpVocalClip", "clearRowSound"}));
    p.To(5 + 70);
    EXPECT_EQ(p.Stored(), 0);
}

TEST(Board, ARowStillFullAtASecondLandingIsCountedAndScoredOnce) {
    // The first O completes row 0; a second O, landed before row 0 is removed, completes row 1.
    Play p(RowBut(0, {4, 5}) + RowBut(1, {0, 1, 4, 5}) + "0 spawn ShapeO\n0 move 0 -23\n5 tap MoveDown\n" +
           "7 spawn ShapeO\n7 move -4 -23\n9 tap MoveDown\n");
    p.To(6);
    auto* sm = p.gc->scoreManager();
    EXPECT_EQ(p.board().completedRows, 1);
    EXPECT_EQ(sm->score(), 40);
    p.To(10);
    ASSERT_TRUE(p.board().IsComplete(0));  // still waiting for its removal
    EXPECT_EQ(p.board().completedRows, 1);
    EXPECT_EQ(sm->score(), 80);
    EXPECT_EQ(sm->lines(), 1);
    p.To(80);
    p.ExpectGridTrue();
    // Two rows went; the second O's upper cells are all that is left.
    EXPECT_EQ(p.Stored(), 2);
    EXPECT_NE(p.board().At(0, 0), nullptr);
    EXPECT_NE(p.board().At(1, 0), nullptr);
    EXPECT_EQ(sm->score(), 80);
}

// A one-cell piece that the test places by hand.
game::Shape& Probe(eng::World& w) {
    eng::Entity* root = w.CreateEntity("Probe");
    w.CreateEntity("ProbeCell", root);
    return *w.AddComponent<game::Shape>(*root);
}

TEST(Board, ValidityRoundsEachCellAndBoundsAllButTheTopOfTheGrid) {
    Play p("0 cell 2 10\n0 cell 4 11\n");
    p.To(1);
    game::Shape& probe = Probe(p.world());
    const struct {
        float x, y;
        bool valid;
    } cases[] = {
        {2.5f, 10, false},  // column 2, taken
        {3.5f, 10, true},   // column 4, free in row 10
        {3.5f, 11, false},  // column 4, taken in row 11
        {-0.4f, 5, true},   {-0.6f, 5, false}, {-1, 5, false}, {9, 5, true}, {10, 5, false},
        {0, -1, false},     {0, 0, true},
        {4, 29, true},      // the top header row, free
        {4, 30, false},     // outside the grid
    };
    for (const auto& c : cases) {
        probe.entity().SetPosition({c.x, c.y, 0});
        EXPECT_EQ(p.board().IsValidPosition(probe), c.valid) << c.x << ", " << c.y;
    }
    // A stored cell blocks every piece but its own.
    eng::Entity* storedRoot = p.board().At(2, 10)->parent();
    auto* own = p.world().AddComponent<game::Shape>(*storedRoot);
    EXPECT_TRUE(p.board().IsValidPosition(*own));
    for (const auto& [y, over] : {std::pair{21.9f, false}, {22.0f, true}}) {
        probe.entity().SetPosition({4, y, 0});
        EXPECT_EQ(p.board().IsOverLimit(probe), over) << y;
    }
    EXPECT_EQ(game::Vectorf::Round(eng::Vec3{0.5f, 1.5f, -2.5f}), (eng::Vec3{0, 2, -2}));
}

TEST(Board, ALandingNeverStoresOutsideTheGridNorOverAStoredCell) {
    // An I standing up to row 30, and an O overlapping a landed cell: what can be stored is, and
    // a cell with no free slot of its own leaves the field (with a line in the log).
    Play p("0 cell 4 5\n");
    p.To(1);
    eng::Entity* landed = p.board().At(4, 5);
    p.session->Add("1 spawn ShapeI\n");
    p.To(2);
    p.piece().entity().SetPosition({4, 28, 0});
    EXPECT_FALSE(p.board().IsValidPosition(p.piece()));
    p.board().StoreShapeInGrid(&p.piece());
    EXPECT_EQ(p.Stored(), 1 + 3);
    EXPECT_EQ(std::count_if(p.piece().Cells().begin(), p.piece().Cells().end(), [](const eng::Entity* c) { return c->alive(); }), 3);
    p.gc->activeShape.reset();  // landed: the next spawn must not take it away
    p.session->Add("2 spawn ShapeO\n");
    p.To(3);
    p.piece().entity().SetPosition({4, 6, 0});  // cells (4..5, 5..6)
    p.board().StoreShapeInGrid(&p.piece());
    EXPECT_EQ(p.board().At(4, 5), landed);
    EXPECT_EQ(p.Stored(), 4 + 3);
    p.ExpectGridTrue();
    const auto& log = p.world().log().Lines();
    EXPECT_NE(std::find(log.begin(), log.end(), "board: a landed cell at (4, 30) has no free slot and is removed"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "board: a landed cell at (4, 5) has no free slot and is removed"), log.end());
    p.board().StoreShapeInGrid(nullptr);
    EXPECT_EQ(p.Stored(), 7);
}

TEST(Board, TheEmptyFieldIsDrawnForTheVisibleRowsOnly) {
    Play p("");
    p.To(1);
    int pictures = 0;
    for (const eng::Entity* e : p.world().entities())
        if (e->alive() && e->name().rfind("Board Space ( x = ", 0) == 0) ++pictures;
    EXPECT_EQ(pictures, 220);
    EXPECT_NE(p.world().FindByName("Board Space ( x = 9 , y = 21 )"), nullptr);
    EXPECT_EQ(p.world().FindByName("Board Space ( x = 0 , y = 22 )"), nullptr);
}

}  // namespace

namespace {

// Rows come down 0.25 s after a landing, while the next piece already falls: a piece under an
// overhang rides down with them instead of finding a landed cell inside it.
TEST(BoardRowsAndThePieceInPlay, APieceUnderAnOverhangRidesDownWithTheRows) {
    std::string script;
    for (int x = 0; x < 8; ++x) script += "5 cell " + std::to_string(x) + " 0\n";
    script += "5 cell 1 3\n5 spawn ShapeO\n5 move 4 -23\n6 press MoveDown\n11 release MoveDown\n"
              "11 spawn ShapeO\n11 move -4 -23\n";
    auto s = scenario::Start(script);
    for (int f = 0; f < 40; ++f) {
        s->Step();
        const auto g = s->Dump()["game"];
        const auto& grid = g["grid"];
        const int h = static_cast<int>(grid.size());
        for (const auto& c : g["active"]["cells"]) {
            const int x = c[0], y = c[1];
            if (y < 0 || y >= h) continue;
            EXPECT_EQ(grid[static_cast<std::size_t>(h - 1 - y)].get<std::string>()[static_cast<std::size_t>(x)], '.')
                << "frame " << f << ": the piece shares (" << x << ", " << y << ") with a landed cell";
        }
    }
    EXPECT_EQ(s->Dump()["game"]["active"]["cells"][1], (nlohmann::json{0, 0}));
}

}  // namespace
