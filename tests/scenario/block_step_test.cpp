// A cell's fixed step after many steps in which nothing changed: whatever changes then, by any
// way, is seen at the next step as a full step would see it.
#include <gtest/gtest.h>

#include "Scenario.h"
#include "engine/physics2d/Physics2D.h"
#include "game/rotation/Block.h"

namespace {

struct QuietPiece {
    std::unique_ptr<app::HeadlessSession> session;
    game::GameController* gc = nullptr;

    // A piece standing still for many steps; `script` may place it first.
    explicit QuietPiece(const std::string& script = "0 spawn ShapeT\n5 move 0 -15\n") {
        session = scenario::Start(script);
        session->Run(30);
        gc = scenario::Controller(session->world());
    }
    game::Shape& piece() { return *gc->activeShape; }
    // A cell with its own Block, other than the reference cell.
    eng::Entity& otherCell() {
        for (auto* b : session->world().FindComponents<game::Block>())
            if (&b->entity() != piece().rtobj.get()) return b->entity();
        throw std::runtime_error("no other cell with a Block");
    }
    void Steps() { session->Run(3); }
};

TEST(QuietBlockStep, NamesTagsLettersAndBodiesChangedMeanwhileAreMadeRightAgain) {
    QuietPiece q;
    eng::Entity& cell = q.otherCell();
    eng::Entity& ref = *q.piece().rtobj;
    ASSERT_EQ(cell.tag(), "block1");
    ASSERT_EQ(ref.tag(), "rt");
    cell.SetName("renamed");
    cell.SetTag("Untagged");
    ref.SetName("renamed too");
    q.Steps();
    EXPECT_EQ(cell.name(), "blocks");
    EXPECT_EQ(cell.tag(), "block1");
    EXPECT_EQ(ref.name(), "rt");

    // Bodies and letters change without any count of the world noticing.
    eng::Entity* first = q.session->world().FindByTag("block1");
    ASSERT_NE(first, nullptr);
    first->GetComponent<eng::Body>()->simulated = false;
    ref.GetComponent<eng::Body>()->simulated = true;
    auto* block = cell.GetComponent<game::Block>();
    block->activeblock1 = "zz";
    q.Steps();
    EXPECT_TRUE(first->GetComponent<eng::Body>()->simulated);
    EXPECT_FALSE(ref.GetComponent<eng::Body>()->simulated);
    EXPECT_EQ(block->activeblock, "zz");
}

TEST(QuietBlockStep, APieceThatMayTurnIsStoppedOnceMovedOutOfBounds) {
    // Moved down before any fixed step saw it at the spawn height: it may turn.
    QuietPiece q("0 spawn ShapeT\n0 move 0 -15\n");
    ASSERT_TRUE(q.piece().canRotate);
    q.piece().entity().Translate({-10, 0, 0});
    q.Steps();
    EXPECT_FALSE(q.piece().canRotate);
}

TEST(QuietBlockStep, ARotationRequestAfterAQuietSpellIsHeard) {
    QuietPiece q;
    ASSERT_FALSE(q.piece().canRotate);
    auto* refBlock = q.piece().rtobj->GetComponent<game::Block>();
    const std::string before = refBlock->activeblock;
    const long f = q.session->world().FramesRun();
    q.session->Add(std::to_string(f) + " tap ToggleRotation\n");
    q.session->Run(4);
    EXPECT_NE(q.piece().rtobj->GetComponent<game::Block>()->activeblock, before);
}

}  // namespace
