// The spawner, the hold slot and the ghost in the real game: the level ranges of the random
// choice, the preview queue, growth, the three ways a hold goes, where the ghost rests and when
// it is rebuilt, a game left without an active piece, and a spawner short of templates.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Scenario.h"
#include "support/UniqueSuffix.h"
#include "game/GameHooks.h"
#include "game/core/Ghost.h"
#include "game/core/Holder.h"
#include "game/core/ParticlePlayer.h"
#include "game/core/ScoreManager.h"
#include "game/core/Spawner.h"

namespace {

struct Play : scenario::Game {
    using Game::Game;
    game::Spawner& spawner() { return *world().FindComponent<game::Spawner>(); }
    game::Holder& holder() { return *gc->holder(); }
    nlohmann::json game() { return session->Dump()["game"]; }
    std::vector<std::string> Clips() {
        std::vector<std::string> out;
        for (const auto& s : world().Sounds()) out.push_back(s.clip);
        return out;
    }
};

int Logged(eng::World& w, const std::string& line) {
    const auto& lines = w.log().Lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

TEST(Spawner, EachLevelDrawsFromItsOwnRangeOfTemplates) {
    Play p("");
    p.To(1);
    game::Spawner& sp = p.spawner();
    // Twenty-eight distinct stand-ins, so a draw tells its index.
    std::vector<eng::Ref<game::Shape>> standIns;
    for (int i = 0; i < 28; ++i)
        standIns.emplace_back(p.world().AddComponent<game::Shape>(*p.world().CreateEntity("StandIn" + std::to_string(i))));
    sp.allShapes = standIns;
    auto indexOf = [&](game::Shape* s) {
        for (std::size_t i = 0; i < standIns.size(); ++i)
            if (standIns[i].get() == s) return static_cast<int>(i);
        return -1;
    };
    const struct {
        int level, lo, hi;
    } cases[] = {{1, 0, 4}, {2, 0, 10}, {3, 13, 27}, {4, 13, 19}, {5, 0, 4}, {6, 0, 11}, {7, 0, 8}, {8, 0, 13}, {25, 0, 13}};
    for (const auto& c : cases) {
        p.gc->scoreManager()->level = c.level;
        std::set<int> drawn;
        for (int n = 0; n < 400; ++n) drawn.insert(indexOf(sp.GetRandomShape()));
        EXPECT_EQ(*drawn.begin(), c.lo) << "level " << c.level;
        EXPECT_EQ(*drawn.rbegin(), c.hi) << "level " << c.level;
        EXPECT_EQ(static_cast<int>(drawn.size()), c.hi - c.lo + 1) << "level " << c.level;
    }
    for (int level : {0, -3}) {
        p.gc->scoreManager()->level = level;
        const int before = Logged(p.world(), "WARNING! Invalid shape in spawner!");
        EXPECT_EQ(sp.GetRandomShape(), nullptr);
        EXPECT_EQ(Logged(p.world(), "WARNING! Invalid shape in spawner!"), before + 1);
    }
}

TEST(Spawner, TheQueueMovesUpAtASpawnAndWaitingPiecesKeepTheLevelTheyWereDrawnAt) {
    Play p("");
    p.To(1);
    game::Spawner& sp = p.spawner();
    const std::vector<eng::Ref<game::Shape>> before = sp.queue();
    const int effects = sp.spawnFx->allParticles.front()->plays();
    game::Shape* spawned = sp.SpawnShape();
    EXPECT_EQ(sp.spawnFx->allParticles.front()->plays(), effects + 1);
    EXPECT_EQ(spawned, before[0].get());
    EXPECT_EQ(spawned->entity().Position(), sp.entity().Position());
    EXPECT_EQ(spawned->entity().localScale(), 0.0f);  // growing from nothing
    EXPECT_EQ(sp.queue()[0].get(), before[1].get());
    EXPECT_EQ(sp.queue()[1].get(), before[2].get());
    ASSERT_NE(sp.queue()[2].get(), nullptr);
    for (std::size_t i = 0; i < 3; ++i) {
        const game::Shape& q = *sp.queue()[i];
        const eng::Vec3 slot = sp.queuedXforms[i]->Position() + q.queueOffset;
        EXPECT_EQ(q.entity().Position(), slot) << i;
        EXPECT_EQ(q.entity().localScale(), 0.5f) << i;
    }
    // Level 1 draws the first five templates; level 4 only from the five-cell part of the list.
    auto kindsOf = [&](int lo, int hi) {
        std::set<std::string> names;
        for (int i = lo; i <= hi; ++i) names.insert(sp.allShapes[static_cast<std::size_t>(i)]->entity().name() + "(Clone)");
        return names;
    };
    const auto levelOne = kindsOf(0, 4), levelFour = kindsOf(13, 19);
    p.gc->scoreManager()->level = 4;
    for (int n = 0; n < 9; ++n) {
        const std::string name = sp.SpawnShape()->entity().name();
        EXPECT_TRUE((n < 3 ? levelOne : levelFour).count(name)) << n << ": " << name;
    }
}

TEST(Spawner, GrowthTimeIsClampedToATenthOfASecondAndTwoSeconds) {
    const struct {
        float asked;
        long grownBy, stillGrowingAt;
    } cases[] = {{0, 8, 4}, {5, 122, 115}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        Play p("0 spawn ShapeO\n");
        p.To(1);
        game::Shape& s = p.piece();
        p.spawner().StartRoutine(p.spawner().GrowShape(&s, s.entity().Position(), c.asked));
        const long start = p.world().FramesRun();
        p.To(start + c.stillGrowingAt);
        EXPECT_LT(s.entity().localScale(), 1.0f);
        EXPECT_GT(s.entity().localScale(), 0.0f);
        p.To(start + c.grownBy);
        EXPECT_EQ(s.entity().localScale(), 1.0f);
    }
}

TEST(Hold, EmptySlotThenRefusedUntilALandingThenASwap) {
    // The first piece goes into the slot while it is still growing.
    Play p("2 tap Hold\n10 tap Hold\n40 move 0 -20\n40 press MoveDown\n75 release MoveDown\n80 tap Hold\n85 tap Hold\n");
    p.To(2);
    game::Shape* first = &p.piece();
    game::Shape* next = p.spawner().queue()[0].get();
    p.To(3);
    ASSERT_EQ(p.holder().heldShape.get(), first);
    EXPECT_EQ(p.gc->activeShape.get(), next);
    EXPECT_FALSE(p.holder().canRelease);
    EXPECT_EQ(p.Clips(), std::vector<std::string>{"holdSound"});
    p.To(30);
    // The growth stopped when the piece left play: it stays in the slot at half size.
    const eng::Vec3 slot = p.holder().holderXform->Position() + first->queueOffset;
    EXPECT_EQ(first->entity().Position(), slot);
    EXPECT_EQ(first->entity().localScale(), 0.5f);
    EXPECT_EQ(first->entity().localRotation(), 0.0f);
    // Nothing lands before frame 10: the slot is full and may not be emptied yet.
    EXPECT_EQ(p.Clips().back(), "errorSound");
    EXPECT_EQ(p.holder().heldShape.get(), first);
    EXPECT_EQ(p.gc->activeShape.get(), next);
    p.To(79);
    ASSERT_NE(p.gc->activeShape.get(), next) << "the second piece should have landed";
    EXPECT_TRUE(p.holder().canRelease);
    game::Shape* third = &p.piece();
    p.To(81);
    // The swap: the held piece comes back at full size at the spawn point.
    EXPECT_EQ(p.gc->activeShape.get(), first);
    EXPECT_EQ(first->entity().localScale(), 1.0f);
    EXPECT_EQ(first->entity().Position(), p.spawner().entity().Position());
    EXPECT_EQ(p.holder().heldShape.get(), third);
    EXPECT_EQ(third->entity().localScale(), 0.5f);
    EXPECT_FALSE(p.holder().canRelease);
    EXPECT_EQ(p.Clips().back(), "holdSound");
    p.To(90);
    EXPECT_EQ(p.Clips().back(), "errorSound");
    EXPECT_EQ(p.gc->activeShape.get(), first);
    EXPECT_EQ(p.holder().heldShape.get(), third);
    // The released piece is not grown in again.
    EXPECT_EQ(first->entity().localScale(), 1.0f);
    for (const auto& s : p.world().Sounds()) {
        if (s.clip == "holdSound" || s.clip == "errorSound") {
            EXPECT_FLOAT_EQ(s.volume, 1.0f) << s.clip << " at " << s.frame;
        }
    }
    p.holder().Catch(first);  // a full slot takes nothing
    EXPECT_EQ(p.holder().heldShape.get(), third);
    EXPECT_EQ(first->entity().localScale(), 1.0f);
}

TEST(Ghost, RestsWhereThePieceWouldLandStartingFromThePiece) {
    // An O above a column of cells up to row 5; a cell above the O must not matter.
    Play p("0 cell 4 0\n0 cell 4 1\n0 cell 4 2\n0 cell 4 3\n0 cell 4 4\n0 cell 4 5\n0 spawn ShapeO\n");
    p.To(1);
    nlohmann::json g = p.game();
    EXPECT_EQ(g["ghost"]["cells"], (nlohmann::json{{5, 6}, {4, 6}, {4, 7}, {5, 7}}));
    // Resting on the stack: the ghost takes the piece's own cells.
    p.piece().entity().SetPosition({4, 7, 0});
    p.To(2);
    g = p.game();
    EXPECT_EQ(g["ghost"]["cells"], g["active"]["cells"]);
    // Under an overhang: it falls from the piece, not from the top of the field.
    p.session->Add("2 cell 7 10\n");
    p.piece().entity().SetPosition({7, 5, 0});
    p.To(3);
    EXPECT_EQ(p.game()["ghost"]["cells"], (nlohmann::json{{8, 0}, {7, 0}, {7, 1}, {8, 1}}));
    // The copy blocks nothing: the piece still falls through it.
    EXPECT_TRUE(p.gc->board()->IsValidPosition(p.piece()));
}

// Rows removed while the piece stands still (rows clearing under the next piece): the ghost comes
// down with the stack although nothing of the piece moved.
TEST(Ghost, FollowsRowsRemovedUnderAStillPiece) {
    Play p("0 cell 4 0\n0 cell 4 1\n0 cell 4 2\n0 spawn ShapeO\n");
    p.To(1);
    EXPECT_EQ(p.game()["ghost"]["cells"], (nlohmann::json{{5, 3}, {4, 3}, {4, 4}, {5, 4}}));
    const nlohmann::json piece = p.game()["active"]["cells"];
    p.gc->board()->ClearRow(1);
    p.gc->board()->ShiftRowsDown(2);
    p.To(2);
    ASSERT_EQ(p.game()["active"]["cells"], piece);
    EXPECT_EQ(p.game()["ghost"]["cells"], (nlohmann::json{{5, 2}, {4, 2}, {4, 3}, {5, 3}}));
}

TEST(Ghost, IsRebuiltTintedForANewPieceAfterAHoldOrALanding) {
    Play p("0 spawn ShapeO\n1 spawn ShapeI\n30 tap Hold\n60 move 0 -20\n60 press MoveDown\n");
    p.To(1);
    game::Ghost& ghost = *p.gc->ghost;
    game::Shape* copy = ghost.copy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->entity().name(), "GhostShape");
    std::vector<eng::SpriteRenderer*> pictures;
    copy->entity().GetComponentsInChildren(pictures);
    ASSERT_FALSE(pictures.empty());
    ASSERT_NE(ghost.cellSprite, nullptr);
    for (auto* pic : pictures) {
        EXPECT_EQ(pic->color, ghost.color);
        EXPECT_EQ(pic->sprite, ghost.cellSprite);  // its own cell picture, unlike any piece's
    }
    std::vector<eng::BoxCollider*> colliders;
    copy->entity().GetComponentsInChildren(colliders);
    for (auto* c : colliders) EXPECT_FALSE(c->enabled());
    EXPECT_EQ(ghost.color, (eng::Color{1, 1, 1, 1}));  // the picture's own alphas: faint face, brighter corners
    auto outline = [&] {
        // Cells relative to the lowest-leftmost one: the layout, wherever it rests.
        const nlohmann::json g = p.game();
        std::vector<std::pair<int, int>> cells;
        for (const auto& c : g["ghost"]["cells"]) cells.emplace_back(c[0].get<int>(), c[1].get<int>());
        std::sort(cells.begin(), cells.end());
        const auto origin = cells.at(0);
        for (auto& c : cells) c = {c.first - origin.first, c.second - origin.second};
        return cells;
    };
    const auto square = outline();
    p.To(2);
    const auto bar = outline();
    EXPECT_NE(bar, square);
    EXPECT_EQ(bar, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {0, 2}, {0, 3}}));
    // A hold and a landing each bring a new copy, made at the new piece's size of the moment and
    // at full size from the next frame on.
    for (long f : {31L, 100L}) {
        const eng::Ref<game::Shape> was = ghost.copy();
        game::Shape* active = &p.piece();
        p.To(f);
        if (f == 100) {
            ASSERT_NE(&p.piece(), active) << "the piece should have landed";
        }
        EXPECT_EQ(was.get(), nullptr) << "the old copy should be gone at " << f;
        ASSERT_NE(ghost.copy(), nullptr);
        if (f == 31) {
            EXPECT_EQ(ghost.copy()->entity().localScale(), p.piece().entity().localScale());
            EXPECT_LT(ghost.copy()->entity().localScale(), 1.0f);
        }
        p.To(f + 1);
        EXPECT_EQ(ghost.copy()->entity().localScale(), 1.0f);
        const nlohmann::json g = p.game();
        EXPECT_EQ(g["ghost"]["cells"].size(), g["active"]["cells"].size());
    }
}

TEST(Ghost, AGameWithoutAnActivePieceRunsOnAndTurnDoesNothing) {
    {
        // Level 0 at the spawner's start: the queue stays empty and no piece ever comes.
        Play p("3 tap MoveRight\n4 tap Rotate\n5 key N down\n6 key N up\n7 call GameController.Turn\n8 tap Hold\n");
        p.world().FindComponent<game::ScoreManager>()->level = 0;
        p.To(20);
        EXPECT_EQ(p.gc->activeShape.get(), nullptr);
        EXPECT_GE(Logged(p.world(), "WARNING! Invalid shape in spawner!"), 4);
        EXPECT_TRUE(p.game()["active"].is_null());
        EXPECT_TRUE(p.game()["ghost"].is_null());
        EXPECT_FALSE(p.gc->gameOver());
    }
    // The active piece gone in the middle of a game. Its ghost, rebuilt in frame 17 from the piece
    // as the rotation had named its cells, still holds a cell named "rt" for Turn to find until
    // the next fixed step (frame 18 runs none).
    Play p("17 tap Rotate\n30 tap Rotate\n31 call GameController.Turn\n32 key N down\n33 key N up\n");
    p.To(18);
    ASSERT_NE(p.gc->ghost->copy(), nullptr);
    p.world().Destroy(&p.piece().entity());
    ASSERT_NE(p.world().FindByName("rt"), nullptr);
    const std::size_t sounds = p.world().Sounds().size();
    p.gc->Turn();
    p.To(40);
    EXPECT_EQ(p.gc->activeShape.get(), nullptr);
    EXPECT_EQ(p.world().Sounds().size(), sounds);
}

TEST(Spawner, AShortTemplateListIsReportedOnceAndTheGameRunsOn) {
    const auto dir = std::filesystem::temp_directory_path() / ("cf_spawner_" + test::UniqueSuffix());
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "Short.json") << R"({
      "executionOrder": {"Spawner": -100},
      "templates": ["pieces/ShapeO.json", "pieces/ShapeI.json"],
      "entities": [
        {"name": "Score", "components": [{"type": "ScoreManager"}]},
        {"name": "Q0", "position": [14, 20]}, {"name": "Q1", "position": [14, 16]}, {"name": "Q2", "position": [14, 12]},
        {"name": "SpawnPoint", "position": [4, 25],
         "components": [{"type": "Spawner", "allShapes": ["@ShapeO", "@ShapeI", "@ShapeO"],
                         "queuedXforms": ["@Q0", "@Q1", "@Q2"]}]}
      ]})";
    eng::TypeRegistry types;
    game::RegisterTypes(types);
    {
        eng::World w(types);
        w.assets().SetRoot(CELLFALL_ASSETS);
        w.SetSceneFolder(dir);
        w.store().OpenInMemory();
        game::Prepare(w);
        w.LoadSceneNow("Short");
        for (int f = 0; f < 10; ++f) {
            w.input().BeginFrame();
            w.RunFrame(1.0 / 60);
        }
        EXPECT_EQ(Logged(w, "WARNING! Spawner on 'SpawnPoint': allShapes holds 3 templates; it needs at least 28"), 1);
        auto* sp = w.FindComponent<game::Spawner>();
        ASSERT_NE(sp, nullptr);
        EXPECT_FALSE(sp->configured());
        // Draws past the end of the list are refused like an unknown level, never read.
        for (int n = 0; n < 50; ++n) {
            game::Shape* s = sp->GetRandomShape();
            EXPECT_TRUE(s == nullptr || s == sp->allShapes[0].get() || s == sp->allShapes[1].get());
        }
        EXPECT_GT(Logged(w, "WARNING! Invalid shape in spawner!"), 0);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
