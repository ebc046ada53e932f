// Cell-wise rotation in the real game: every kind walks its whole table, one step per request.
#include <gtest/gtest.h>

#include <filesystem>

#include "Scenario.h"
#include "game/core/Ghost.h"
#include "game/rotation/Block.h"
#include "game/rotation/Block1.h"
#include "game/rotation/BlockControl.h"
#include "game/rotation/RotationTable.h"

namespace {

using game::rotation::Cell;

// Relative to the pivot, a cell's place does not change when the whole piece falls or is moved, so
// offsets taken in different frames can be compared directly.
eng::Vec2 Offset(const game::Shape& s, const eng::Entity* cell) {
    const eng::Vec3 p = cell->Position() - s.entity().Position();
    return {p.x, p.y};
}

// The switch covers the five cells a table row can name. The null at the end is for a value
// outside them, and PlaceOffset does not check for it.
eng::Entity* CellOf(const game::Shape& s, Cell c) {
    switch (c) {
        case Cell::Ref: return s.rtobj.get();
        case Cell::Rt1: return s.rt1obj.get();
        case Cell::Rt2: return s.rt2obj.get();
        case Cell::Rt3: return s.rt3obj.get();
        case Cell::Rt4: return s.rt4obj.get();
    }
    return nullptr;
}

// Where a place of the table lies, relative to the piece's pivot.
eng::Vec2 PlaceOffset(const game::Shape& s, const game::rotation::Place& p) {
    // x and y may come from two different cells. With xFrom at (1, 0), yFrom at (0, 1), dx 0 and
    // dy 1 the place is (1, 2). It is worked out from where the cells stand now, so ask before the
    // step, not after it.
    return {Offset(s, CellOf(s, p.xFrom)).x + static_cast<float>(p.dx), Offset(s, CellOf(s, p.yFrom)).y + static_cast<float>(p.dy)};
}

// One session with one piece under test. gc points into the session's world, so it is good only as
// long as the session is. The piece and its block are looked up afresh at each call.
struct Walker {
    std::unique_ptr<app::HeadlessSession> session;
    game::GameController* gc = nullptr;

    // A piece of `kind` at pivot (4, y) with rotation open to it (canRotate cleared by the fixed
    // steps at the spawn height).
    Walker(const std::string& scene, const std::string& kind, int y, const std::string& extra = "") {
        auto o = scenario::GameOptions();
        o.scene = scene;
        o.setStore = {{"kayit_fx", 1}};
        // The move is relative and the piece spawns at row 25, so y 10 becomes "move 0 -15". It
        // waits until frame 5 because the fixed steps must first see the piece at the spawn
        // height; moved in frame 0, it would keep canRotate true and refuse to turn.
        session = scenario::Start("0 spawn " + kind + "\n5 move 0 " + std::to_string(y - 25) + "\n" + extra, o);
        // Plays frames 0 to 5, so the piece has just been moved when the constructor returns.
        session->Run(6);
        gc = scenario::Controller(session->world());
    }
    game::Shape& piece() { return *gc->activeShape; }
    // The Block on the reference cell; its activeblock is the letter of the table row that the
    // next step will use.
    game::Block& refBlock() { return *piece().rtobj->GetComponent<game::Block>(); }
    // One request through the input button, then frames enough for the lock to be released.
    void Toggle() {
        session->Add(std::to_string(session->world().FramesRun()) + " tap ToggleRotation\n");
        // Tests that call Turn directly get their step at once, but a second one is refused until
        // frames have run. Here that wait is included, so Toggle can be called in a row.
        session->Run(4);
    }
};

TEST(RotationInTheGame, EveryKindWalksItsWholeSectionAndBack) {
    const auto table = game::rotation::LoadRotationTableFile(std::filesystem::path(CELLFALL_ASSETS) / "rotation" / "block.json");
    ASSERT_EQ(table.sections.size(), 16u);
    for (const auto& section : table.sections) {
        const std::string kind = section.pieceName.substr(0, section.pieceName.size() - 7);
        SCOPED_TRACE(kind);
        Walker w("Game", kind, 10);
        game::Shape& s = w.piece();
        const std::string first = w.refBlock().activeblock;
        const eng::Vec2 start = Offset(s, s.rtobj.get());
        std::size_t row = 0;
        while (section.rows[row].state != first) ++row;
        for (std::size_t k = 0; k < section.rows.size(); ++k) {
            const auto& r = section.rows[(row + k) % section.rows.size()];
            EXPECT_EQ(w.refBlock().activeblock, r.state);
            const eng::Vec2 want = PlaceOffset(s, r.destination);
            w.Toggle();
            EXPECT_EQ(Offset(s, s.rtobj.get()), want) << "from state " << r.state;
            EXPECT_EQ(w.refBlock().currentpositions, r.step);
            if (r.pieceStep) {
                EXPECT_EQ(s.currentposition, r.step);
            }
            EXPECT_TRUE(w.gc->board()->IsValidPosition(s));
        }
        EXPECT_EQ(Offset(s, s.rtobj.get()), start);
        EXPECT_EQ(w.refBlock().activeblock, first);
    }
}

TEST(RotationInTheGame, TheReducedTwinWalksItsNineKinds) {
    const auto table = game::rotation::LoadRotationTableFile(std::filesystem::path(CELLFALL_ASSETS) / "rotation" / "block1.json");
    ASSERT_EQ(table.sections.size(), 9u);
    for (const auto& section : table.sections) {
        const std::string kind = section.pieceName.substr(0, section.pieceName.size() - 7);
        SCOPED_TRACE(kind);
        Walker w("Reduced", kind, 10);
        game::Shape& s = w.piece();
        const std::string first = w.refBlock().activeblock;
        const eng::Vec2 start = Offset(s, s.rtobj.get());
        int moved = 0;
        for (std::size_t k = 0; k < section.rows.size(); ++k) {
            const eng::Vec2 before = Offset(s, s.rtobj.get());
            w.Toggle();
            moved += Offset(s, s.rtobj.get()) == before ? 0 : 1;
        }
        EXPECT_EQ(moved, static_cast<int>(section.rows.size()));
        EXPECT_EQ(Offset(s, s.rtobj.get()), start);
        EXPECT_EQ(w.refBlock().activeblock, first);
    }
}

TEST(RotationInTheGame, OneStepPerRequestWhateverItsLength) {
    Walker w("Game", "ShapeT", 10);
    const eng::Vec2 start = Offset(w.piece(), w.piece().rtobj.get());
    // Two Turn calls before the next fixed step make one step.
    w.gc->Turn();
    // Refused, because the first call holds the lock until a later frame. Letter b below confirms
    // that only one row was used up.
    w.gc->Turn();
    const eng::Vec2 once = Offset(w.piece(), w.piece().rtobj.get());
    EXPECT_NE(once, start);
    w.session->Run(3);
    EXPECT_EQ(w.refBlock().activeblock, "b");
    // Holding N makes one step, however long it is held.
    const long f = w.session->world().FramesRun();
    // The key is down for 30 of the 40 frames, far longer than the lock lasts, yet the letter
    // moves only from b to c.
    w.session->Add(std::to_string(f) + " key N down\n" + std::to_string(f + 30) + " key N up\n");
    w.session->Run(40);
    EXPECT_EQ(w.refBlock().activeblock, "c");
}

TEST(RotationInTheGame, CanRotateTrueBlocksEveryRequest) {
    // Moved down before any fixed step saw it at the spawn height: canRotate stays true.
    auto session = scenario::Start("0 spawn ShapeT\n0 move 0 -15\n5 tap ToggleRotation\n10 key N down\n20 key N up\n");
    // Covers the tap in frame 5 and the key held from 10 to 20; the direct Turn below is the third
    // way to ask. All three must leave the letter at a.
    session->Run(30);
    auto* gc = scenario::Controller(session->world());
    ASSERT_TRUE(gc->activeShape->canRotate);
    gc->Turn();
    EXPECT_EQ(gc->activeShape->rtobj->GetComponent<game::Block>()->activeblock, "a");
}

TEST(RotationInTheGame, SectionBoundsOnTheHeight) {
    struct Case {
        const char* kind;
        int y;
        bool steps;
    } cases[] = {{"ShapeL", 20, false}, {"ShapeL", 19, true}, {"ShapeL", 0, false}, {"ShapeT", 1, true},
                 {"ShapeT", 0, false},  {"ShapeI", 1, true},  {"ShapeI9", 21, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " at y " + std::to_string(c.y));
        Walker w("Game", c.kind, c.y);
        // Puts the piece on the exact row whatever the frames before did to it. Turn is then
        // called directly, with no frame in between in which it could fall off the bound.
        w.piece().entity().SetPosition({4, static_cast<float>(c.y), 0});
        const eng::Vec2 before = Offset(w.piece(), w.piece().rtobj.get());
        w.gc->Turn();
        EXPECT_EQ(Offset(w.piece(), w.piece().rtobj.get()) != before, c.steps);
    }
}

TEST(RotationInTheGame, ShapeI9StepsAboveTheUsualBoundExceptInItsFirstRow) {
    Walker w("Game", "ShapeI9", 10);
    w.Toggle();  // e → f, below the bound
    ASSERT_EQ(w.refBlock().activeblock, "f");
    // Moved only after the first step, because in its starting row e this kind obeys a bound too,
    // as the case at y 21 above shows.
    w.piece().entity().Translate({0, 13, 0});  // y 23: above every other kind's bound
    const eng::Vec2 before = Offset(w.piece(), w.piece().rtobj.get());
    w.gc->Turn();
    EXPECT_NE(Offset(w.piece(), w.piece().rtobj.get()), before);
}

// Of the two blockers, 6 8 lies on the ray and 5 8 on the destination; either one alone must be
// enough to refuse the step.
TEST(RotationInTheGame, ALandedCellOnTheRayOrDestinationRefusesTheRow) {
    // ShapeL state g at pivot (4, 10): reference right of rt1 at (6, 9); row g moves it below rt1
    // (5, 8) with a ray from the corner cell (6, 8) to the left.
    for (const char* blocker : {"6 8", "5 8"}) {
        SCOPED_TRACE(blocker);
        Walker w("Game", "ShapeL", 10);
        const long f = w.session->world().FramesRun();
        const eng::Vec3 p = w.piece().entity().Position();
        int bx, by;
        std::sscanf(blocker, "%d %d", &bx, &by);
        // The blocker's rows are written for a pivot at row 10. If the piece has fallen to 9, dy
        // is -1 and the cell at 6 8 is placed at 6 7, so it keeps its place beside the piece.
        const int dy = static_cast<int>(p.y) - 10;
        w.session->Add(std::to_string(f) + " cell " + std::to_string(bx) + " " + std::to_string(by + dy) + "\n");
        w.session->Run(1);
        const eng::Vec2 before = Offset(w.piece(), w.piece().rtobj.get());
        w.gc->Turn();
        EXPECT_EQ(Offset(w.piece(), w.piece().rtobj.get()), before);
        EXPECT_EQ(w.refBlock().activeblock, "g");
    }
}

TEST(RotationInTheGame, ShapeFMovesWithoutRaysButNeverIntoALandedCell) {
    // State a at pivot (4, 10): reference left of rt2 at (3, 10), next left of rt3 at (3, 11).
    Walker w("Game", "ShapeF", 10);
    // Corrects for any fall since the piece was placed, as in the test above.
    const int dy = static_cast<int>(w.piece().entity().Position().y) - 10;
    // A cell on the corner that a ray-tested kind would look at does not stop ShapeF.
    w.session->Add(std::to_string(w.session->world().FramesRun()) + " cell 2 " + std::to_string(11 + dy) + "\n");
    w.session->Run(1);
    const eng::Vec2 before = Offset(w.piece(), w.piece().rtobj.get());
    w.gc->Turn();
    EXPECT_NE(Offset(w.piece(), w.piece().rtobj.get()), before);
    // A step onto a landed cell is undone.
    Walker v("Game", "ShapeF", 10);
    // A second game, so the corner cell of the first cannot play a part in the refusal.
    const int dv = static_cast<int>(v.piece().entity().Position().y) - 10;
    v.session->Add(std::to_string(v.session->world().FramesRun()) + " cell 3 " + std::to_string(11 + dv) + "\n");
    v.session->Run(1);
    const eng::Vec2 start = Offset(v.piece(), v.piece().rtobj.get());
    v.gc->Turn();
    EXPECT_EQ(Offset(v.piece(), v.piece().rtobj.get()), start);
    // Undoing the step must also leave the letter alone; otherwise the next request would use a
    // row that does not fit where the cell stands.
    EXPECT_EQ(v.refBlock().activeblock, "a");
    EXPECT_TRUE(v.gc->board()->IsValidPosition(v.piece()));
}

TEST(RotationInTheGame, TurnPlaysTheRotateSoundOnlyAfterARealStep) {
    Walker w("Game", "ShapeT", 10);
    // The list holds every sound since the start, so the two calls below are found at n and n + 1.
    const std::size_t n = w.session->world().Sounds().size();
    w.gc->Turn();  // a step
    w.gc->Turn();  // locked: no step
    const auto& sounds = w.session->world().Sounds();
    // Stops the test here if a sound is missing, before the list is indexed past its end.
    ASSERT_EQ(sounds.size(), n + 2);
    EXPECT_EQ(sounds[n].clip, "rotateSound");
    EXPECT_EQ(sounds[n + 1].clip, "errorSound");
}

TEST(RotationInTheGame, TheGhostShowsTheNewOutlineAfterEveryStep) {
    Walker w("Game", "ShapeT", 10);
    w.Toggle();
    auto* ghost = w.gc->ghost->copy();
    ASSERT_NE(ghost, nullptr);
    const eng::Vec2 want = Offset(w.piece(), w.piece().rtobj.get());
    // The ghost stands at another height than the piece, so the two are compared by offsets from
    // their own pivots.
    EXPECT_EQ(Offset(*ghost, ghost->rtobj.get()), want);
}

TEST(RotationInTheGame, NoStepWhileThePieceIsStillGrowing) {
    auto session = scenario::Start("");
    session->Run(2);
    auto* gc = scenario::Controller(session->world());
    // Makes sure that the piece is still below full size; otherwise the test would check nothing.
    ASSERT_LT(gc->activeShape->entity().LossyScale(), 1.0f);
    // This move and the cleared canRotate take away the other reasons to refuse, height and the
    // spawn lock, so that only the growing is left.
    gc->activeShape->entity().Translate({0, -15, 0});
    const eng::Vec2 before = Offset(*gc->activeShape, gc->activeShape->rtobj.get());
    gc->activeShape->canRotate = false;
    gc->Turn();
    EXPECT_EQ(Offset(*gc->activeShape, gc->activeShape->rtobj.get()), before);
}

TEST(ReducedRotation, StepsAtRow21ButNotAt22) {
    for (int y : {21, 22}) {
        Walker w("Reduced", "ShapeT", y);
        w.piece().entity().SetPosition({4, static_cast<float>(y), 0});
        const eng::Vec2 before = Offset(w.piece(), w.piece().rtobj.get());
        // The request goes through the input here and not through Turn, so frames run after the
        // row is set.
        w.Toggle();
        EXPECT_EQ(Offset(w.piece(), w.piece().rtobj.get()) != before, y == 21) << y;
    }
}

TEST(ReducedRotation, ShapeJWithTopKeepsItsLetter) {
    Walker w("Reduced", "ShapeJ", 10);
    w.Toggle();  // a → b (top is false)
    ASSERT_EQ(w.refBlock().activeblock, "b");
    // With top set, the row for b no longer applies, so the twin must neither move the cell nor
    // change the letter.
    w.piece().top = true;
    const eng::Vec2 at = Offset(w.piece(), w.piece().rtobj.get());
    // Asked of the reduced twin alone: the cells' own Blocks would serve a key press that the
    // twin leaves unlocked with the main table.
    auto* twin = w.session->world().FindComponent<game::Block1>();
    ASSERT_NE(twin, nullptr);
    for (int i = 0; i < 3; ++i) {
        // Asked three times with frames in between, so that one refusal cannot hide a step in a
        // later frame.
        EXPECT_FALSE(twin->shapemove());
        w.session->Run(2);
    }
    EXPECT_EQ(w.refBlock().activeblock, "b");
    EXPECT_EQ(Offset(w.piece(), w.piece().rtobj.get()), at);
}

TEST(ReducedRotation, ABlockedRayWritesThreeLines) {
    // ShapeJ state a at pivot (4, 10): reference right of rt3 at (5, 11); the ray runs down from it.
    Walker w("Reduced", "ShapeJ", 10);
    const int dy = static_cast<int>(w.piece().entity().Position().y) - 10;
    // The reference cell is at (5, 11), so a landed cell at (5, 10) is the first thing the
    // downward ray meets.
    w.session->Add(std::to_string(w.session->world().FramesRun()) + " cell 5 " + std::to_string(10 + dy) + "\n");
    w.session->Run(1);
    w.Toggle();
    const auto& log = w.session->world().log().Lines();
    // Guards the indexing from the end of the log just below.
    ASSERT_GE(log.size(), 3u);
    // Only x is compared, since y depends on how far the piece has fallen. The three lines must be
    // the last in the log, in this order.
    EXPECT_EQ(log[log.size() - 3].rfind("Hitting: (5.0, ", 0), 0u) << log[log.size() - 3];
    EXPECT_EQ(log[log.size() - 2], "Hitting Obje: Cell");
    EXPECT_EQ(log.back().rfind("rt pos: (5.0, ", 0), 0u);
    EXPECT_EQ(w.refBlock().activeblock, "a");
}

}  // namespace

namespace {

TEST(RotationContacts, ContactsWithBlock2StepEvenWhileCanRotateIsTrue) {
    auto session = scenario::Start("0 spawn ShapeT\n0 move 0 -15\n");
    session->Run(3);
    eng::World& w = session->world();
    auto* gc = scenario::Controller(w);
    ASSERT_TRUE(gc->activeShape->canRotate);
    // A sensor carrying a Block and a BlockControl, and an obstacle whose parent is "block2".
    eng::Entity* sensor = w.CreateEntity("Sensor");
    // Far outside the ten columns of the field, so neither the falling piece nor a landed cell can
    // touch the sensor.
    sensor->SetPosition({20, 20, 0});
    w.AddComponent<game::Block>(*sensor);
    w.AddComponent<game::BlockControl>(*sensor);
    w.AddComponent<eng::BoxCollider>(*sensor)->isTrigger = true;
    eng::Entity* marker = w.CreateEntity("block2");
    // The marker carries both the name and the tag, because the contact tests do not all read the
    // same one; the next test separates them.
    marker->SetTag("block2");
    marker->SetPosition({30, 30, 0});
    eng::Entity* obstacle = w.CreateEntity("Obstacle", marker);
    w.AddComponent<eng::BoxCollider>(*obstacle);
    // Runs with the obstacle still away from the sensor, so the contact begins in a later frame
    // and start is taken before it.
    session->Run(2);
    const eng::Vec2 start = Offset(*gc->activeShape, gc->activeShape->rtobj.get());
    obstacle->SetPosition({20, 20, 0});
    session->Run(2);
    // The piece in play has moved its cell although the contact was with the sensor and canRotate,
    // which blocks key presses and Turn, was true throughout.
    EXPECT_NE(Offset(*gc->activeShape, gc->activeShape->rtobj.get()), start);
    obstacle->SetPosition({30, 30, 0});
    session->Run(3);
    const auto& log = w.log().Lines();
    std::vector<std::string> said;
    for (const auto& l : log)
        if (l == "degdi" || l == "degiyor" || l == "cikti") said.push_back(l);
    // How many lines come between the first and the last depends on how many steps the contact
    // lasts, so only the two ends are pinned.
    ASSERT_GE(said.size(), 2u);
    EXPECT_EQ(said.front(), "degdi");
    EXPECT_EQ(said.back(), "cikti");
}

TEST(RotationContacts, TheEndTestReadsTheNameAndTheOthersTheTag) {
    auto session = scenario::Start("0 spawn ShapeT\n0 move 0 -15\n");
    session->Run(3);
    eng::World& w = session->world();
    eng::Entity* sensor = w.CreateEntity("Sensor");
    sensor->SetPosition({20, 20, 0});
    w.AddComponent<game::Block>(*sensor);
    w.AddComponent<game::BlockControl>(*sensor);
    w.AddComponent<eng::BoxCollider>(*sensor)->isTrigger = true;
    eng::Entity* named = w.CreateEntity("block2");  // named, not tagged
    eng::Entity* obstacle = w.CreateEntity("Obstacle", named);
    // Touching the sensor from the first frame on. Without the tag, neither the beginning of the
    // contact nor its duration writes a line.
    obstacle->SetPosition({20, 20, 0});
    w.AddComponent<eng::BoxCollider>(*obstacle);
    session->Run(3);
    // Ends the contact. This is the one test that reads the parent's name, so it alone writes its
    // line.
    obstacle->SetPosition({30, 30, 0});
    session->Run(3);
    std::vector<std::string> said;
    for (const auto& l : w.log().Lines())
        if (l == "degdi" || l == "degiyor" || l == "cikti") said.push_back(l);
    // Compares the whole list, so an extra line from the beginning or the middle of the contact
    // would fail the test as well.
    EXPECT_EQ(said, std::vector<std::string>{"cikti"});
}

}  // namespace
