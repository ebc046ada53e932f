// Walks every kind of piece through the shipped rotation tables on a small grid model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include "game/rotation/RotationStep.h"
#include "game/rotation/RotationTable.h"
#include "tests/game/FakePiece.h"

namespace game::rotation {
namespace {

using fake::FakePiece;
using fake::GridPos;
using fake::ShippedTablePath;
using fake::Template;
using C = Cell;

// The table is loaded on the first call and kept until the program ends, so references and
// pointers to its sections and rows stay valid across tests. If loading throws, the static stays
// uninitialised and the next call tries again.
const RotationTable& MainTable() {
    static const RotationTable t = LoadRotationTableFile(ShippedTablePath("block.json"));
    return t;
}
const RotationTable& ReducedTable() {
    static const RotationTable t = LoadRotationTableFile(ShippedTablePath("block1.json"));
    return t;
}

// Cells relative to the pivot and the first letter of each template.
const Template kA{"ShapeA", {0, -1}, {{C::Rt1, {1, 0}}, {C::Rt2, {0, 0}}, {C::Rt3, {-1, 0}}, {C::Rt4, {0, 1}}}, "a"};
// Offsets are added to the pivot passed to At: with the pivot at (4, 5), the reference cell starts
// at (3, 5) and rt4 stands at (5, 6). The reference offset must match the place of the template's
// first letter, since the walk starts from both together.
const Template kF{"ShapeF", {-1, 0}, {{C::Rt1, {0, -1}}, {C::Rt2, {0, 0}}, {C::Rt3, {0, 1}}, {C::Rt4, {1, 1}}}, "a"};
const Template kH{"ShapeH", {0, -1}, {{C::Rt1, {0, 0}}, {C::Rt2, {-1, 0}}, {C::Rt3, {-1, 1}}}, "a"};
const Template kI{"ShapeI", {0, 2}, {{C::Rt1, {0, -1}}, {C::Rt2, {0, 0}}, {C::Rt3, {0, 1}}}, "a"};
const Template kI1{"ShapeI1", {-2, -1}, {{C::Rt1, {0, -1}}, {C::Rt2, {-1, -1}}}, "c"};
// Same cells and starting place as kI, but the place above rt3 is called "e" here and "a" there.
// State letters have a meaning only within one section, so the two templates cannot be merged. kR
// and kS differ in the same way.
const Template kI9{"ShapeI9", {0, 2}, {{C::Rt1, {0, -1}}, {C::Rt2, {0, 0}}, {C::Rt3, {0, 1}}}, "e"};
const Template kJ{"ShapeJ", {1, 1}, {{C::Rt1, {0, -1}}, {C::Rt2, {0, 0}}, {C::Rt3, {0, 1}}}, "a"};
const Template kL{"ShapeL", {2, -1}, {{C::Rt1, {1, -1}}, {C::Rt2, {1, 0}}, {C::Rt3, {1, 1}}}, "g"};
const Template kO{"ShapeO", {1, -1}, {{C::Rt1, {0, -1}}, {C::Rt2, {0, 0}}, {C::Rt3, {1, 0}}}, "a"};
const Template kR{"ShapeR", {1, 0}, {{C::Rt1, {0, -1}}, {C::Rt2, {-1, -1}}, {C::Rt3, {0, 0}}}, "f"};
const Template kRRRR{"ShapeRRRR", {0, -1}, {{C::Rt1, {1, 0}}, {C::Rt2, {0, 0}}, {C::Rt3, {-1, 0}}, {C::Rt4, {0, 1}}}, "a"};
const Template kS{"ShapeS", {1, 0}, {{C::Rt1, {0, -1}}, {C::Rt2, {-1, -1}}, {C::Rt3, {0, 0}}}, "a"};
const Template kT{"ShapeT", {0, -1}, {{C::Rt1, {-1, 0}}, {C::Rt2, {0, 0}}, {C::Rt3, {1, 0}}}, "a"};
const Template kU{"ShapeU", {-1, 1}, {{C::Rt1, {-1, 0}}, {C::Rt2, {0, 0}}, {C::Rt3, {1, 0}}, {C::Rt4, {1, 1}}}, "a"};
const Template kW{"ShapeW", {1, -1}, {{C::Rt1, {0, -1}}, {C::Rt2, {0, 0}}, {C::Rt3, {-1, 0}}, {C::Rt4, {-1, 1}}}, "a"};
const Template kY{"ShapeY", {0, -2}, {{C::Rt1, {1, -1}}, {C::Rt2, {0, -1}}, {C::Rt3, {0, 0}}, {C::Rt4, {0, 1}}}, "g"};
const Template kZ{"ShapeZ", {1, -1}, {{C::Rt1, {0, -1}}, {C::Rt2, {-1, 0}}, {C::Rt3, {0, 0}}}, "a"};
// The reduced table guards ShapeL's moves for an anchor column on the pivot, and has no y guard
// before ShapeZ's step below rt1, so those two kinds need their own templates there.
const Template kReducedL{"ShapeL", {1, -1}, {{C::Rt1, {0, -1}}, {C::Rt2, {0, 0}}, {C::Rt3, {0, 1}}}, "g"};
// This is kZ with the pivot one row lower within the shape. At pivot height 1, kZ would have rt1
// in row 0 and the cell below it at -1; here rt1 is in row 1 and the cell below it in row 0.
const Template kReducedZ{"ShapeZ", {1, 0}, {{C::Rt1, {0, 0}}, {C::Rt2, {-1, 1}}, {C::Rt3, {0, 1}}}, "a"};

// One kind of piece in one table, with what both parameterised tests expect of it. The first test
// reads the walk; the second reads the column range and the exceptions.
struct KindCase {
    bool reduced;
    Template layout;
    // The walk from the first letter, written out by hand apart from the data file so that the
    // two can catch each other's slips: each token is the state letter, the step number, and 'p'
    // if the piece's step number is written too.
    std::string walk;
    // The range follows from the columns of the layout's cells, because the reference cell passes
    // one column outside them on both sides. ShapeL's cells in the main table are at pivot + 1, so
    // the walk covers pivot to pivot + 2, and pivots 0 to 7 keep that within columns 0 to 9.
    // Moving a template's pivot moves this range too, as kReducedL with 1 to 8 shows.
    int minX, maxX;  // pivot x at which the whole walk stays on the board
    // Steps that leave the board although every guard holds: "x:state", the same at every y.
    std::vector<std::string> offBoard = {};
};

// A walk starts at its layout's letter and then follows the order of the turn, so ShapeL begins
// with g and goes on from h to a. The same layout can need two entries: kI writes the piece's
// number for two of its steps in the main table and for all eight in the reduced one.
const std::vector<KindCase> kKinds = {
    {false, kL, "g3 h3 a2p b3p c3p d3 e3 f3", 0, 7},
    {false, kI, "a3 b2 c3p d3p e3 f3 g3 h3", 1, 8},
    {false, kI9, "e2p f2p g2p h2p a2p b2p c2p d2p", 1, 8},
    {false, kT, "a2p b2p c2p d2p e2p f2p g2p h2p", 2, 7},
    {false, kS, "a2p b2p c2p d2p e2p f2p g2p", 2, 8},
    {false, kJ, "a2 b3p c3p d3 e3 f3 g3 h3", 1, 8},
    {false, kR, "f2p g2p a2p b2p c2p d2p e2p", 2, 8},
    {false, kRRRR, "a2p b3p c3p d3 e3 f3 g3 h3", 2, 7},
    {false, kF, "a2p b3p c3p d3 e3 f3 g3 h3 i3", 1, 7},
    {false, kU, "a2p b3p c3p d3 e3 f3 g3 h3 i3", 2, 7},
    {false, kZ, "a2p b2p c2p d2p e2p f2p g2p", 2, 8},
    {false, kO, "a2p b2p c2p d2p e2p f2p g2p", 1, 7},
    {false, kY, "g3 h3 i3 a2p b3p c3p d3 e3 f3", 1, 7},
    {false, kW, "a2p b3p c3p d3 e3 f3 g3 h3", 2, 8},
    {false, kI1, "c3p d3 e3 f3 a2p b3p", 2, 8},
    {false, kH, "a2p b3p c3p d3 e3 f3 g3", 2, 8},
    {true, kReducedL, "g3 h3 a2p b3p c3p d3 e3 f3", 1, 8},
    {true, kI, "a2p b2p c2p d2p e2p f2p g2p h2p", 1, 8},
    {true, kT, "a2p b2p c2p d2p e2p f2p g2p h2p", 2, 7},
    {true, kReducedZ, "a2p b2p c2p d2p e2p f2p g2p", 2, 8},
    {true, kS, "a2p b2p c2p d2p e2p f2p g2p", 2, 8},
    {true, kJ, "a2 b3p c3p d3 e3 f3 g3 h3", 1, 8},
    {true, kA, "a2p b3p c3p d3 e3 f3 g3 h3", 2, 7},
    {true, kF, "a2p b3p c3p d3 e3 f3 g3 h3 i3", 1, 7},
    // No placement of ShapeU's pivot fits the reduced guards: row h steps left of rt1 at any x
    // but 8, row c right of rt4 at any x.
    {true, kU, "a2p b3p c3p d3 e3 f3 g3 h3 i3", 2, 7, {"1:h", "8:c"}},
};

// GoogleTest finds this overload through the namespace of KindCase and uses it to show the
// parameter in failure messages. It has to stay in the same namespace as the struct to be found.
void PrintTo(const KindCase& k, std::ostream* os) { *os << (k.reduced ? "reduced " : "main ") << k.layout.kind; }

const RotationTable& TableOf(const KindCase& k) { return k.reduced ? ReducedTable() : MainTable(); }

// Sections are keyed by the kind with "(Clone)" appended. A missing section throws, so the tests
// can use the result without a null check, and the message names the kind.
const Section& SectionOf(const KindCase& k) {
    const Section* s = TableOf(k).Find(k.layout.kind + "(Clone)");
    if (!s) throw std::runtime_error("no section for " + k.layout.kind);
    return *s;
}

// Gives null for a state that has no row. Focused cases that dereference the result directly
// depend on their state letters being in the table, so renaming a state there means changing those
// cases as well.
const Row* RowOf(const Section& s, std::string_view state) {
    for (const Row& r : s.rows)
        if (r.state == state) return &r;
    return nullptr;
}

FakePiece At(const Template& t, float x, float y) { return FakePiece(t, {x, y, 0}); }

// The larger of the x and y distances; z is ignored. A step along a side and a step around a
// corner both give 1, and staying in place gives 0.
float Chebyshev(eng::Vec3 a, eng::Vec3 b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); }

// The fixture holds no state. Each test builds its own pieces, and what is shared between tests is
// the constant tables.
class RotationWalk : public ::testing::TestWithParam<KindCase> {};

// One full turn at an open place: every step lands on the next state's place, keeps the piece in
// one piece, tests exactly the cell it moves to, and the walk closes where it began.
TEST_P(RotationWalk, OneFullTurnVisitsEveryPlaceAndCloses) {
    const KindCase& k = GetParam();
    const Section& section = SectionOf(k);
    FakePiece piece = At(k.layout, 4, 5);
    const eng::Vec3 start = piece.Ref();
    std::istringstream expected(k.walk);
    // The empty braces stand for a default-constructed stream iterator, which marks the end of
    // input. The walk is thus split at whitespace, one token for each step.
    std::vector<std::string> tokens{std::istream_iterator<std::string>(expected), {}};
    ASSERT_EQ(tokens.size(), section.rows.size()) << "the walk must visit every row once";

    for (const std::string& token : tokens) {
        // The message is built before TryStep changes the letter, so a failure names the state
        // from which the step started.
        SCOPED_TRACE("state " + piece.letter);
        // Stops the test at the first wrong state, because the later tokens would then be compared
        // with steps they do not describe.
        ASSERT_EQ(piece.letter, token.substr(0, 1));
        const eng::Vec3 before = piece.Ref();
        piece.pieceStepNumber = -1;  // so that a row which should not write it cannot hide
        piece.rays.clear();

        ASSERT_EQ(TryStep(TableOf(k), piece), StepOutcome::Stepped);

        // The letter is now that of the state arrived at. Looking up its row compares two separate
        // entries of the table: where the last row sent the reference cell, and where the next row
        // says it should stand.
        const Row* next = RowOf(section, piece.letter);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(piece.Ref(), Resolve(next->at, piece));
        EXPECT_EQ(piece.ownStepNumber, token[1] - '0');
        // For ShapeL the token "g3" expects 3 in the reference cell's own number and the -1 from
        // above in the piece's, while "a2p" expects 2 in both. Step numbers are read as one digit.
        EXPECT_EQ(piece.pieceStepNumber, token.ends_with('p') ? token[1] - '0' : -1);

        // Exact comparison works because the pivot (4, 5) and the offsets are whole numbers.
        // ShapeL's first step goes from (6, 4) to (5, 3), a distance of 1 on both axes.
        EXPECT_EQ(Chebyshev(before, piece.Ref()), 1.0f) << "a step goes one cell along a side or around a corner";
        bool touches = false;
        for (const auto& [cell, pos] : piece.cells) {
            // The reference cell is stored among the piece's cells, so without this it would be
            // compared with itself and fail the next check.
            if (cell == C::Ref) continue;
            EXPECT_NE(pos, piece.Ref()) << "the reference cell landed on " << CellName(cell);
            // The sum of both distances is 1 for cells that share a side and 2 for cells that meet
            // at a corner, so a diagonal neighbour does not count as touching.
            if (std::abs(pos.x - piece.Ref().x) + std::abs(pos.y - piece.Ref().y) == 1.0f) touches = true;
        }
        EXPECT_TRUE(touches) << "the reference cell came loose from the piece";
        // The list was cleared before the step, so these rays belong to this step. A row that
        // casts none passes here, as ShapeF's rows do.
        for (const FakePiece::Ray& ray : piece.rays) {
            EXPECT_EQ(ray.length, 1.0f);
            EXPECT_EQ(ray.from + ray.dir, piece.Ref().xy()) << "the ray must end on the destination";
        }
    }
    // The token count equals the row count, so returning to the first place and letter after the
    // last token shows that the rows form one closed ring.
    EXPECT_EQ(piece.Ref(), start);
    EXPECT_EQ(piece.letter, k.layout.letter);
}

// Every row at every pivot column from -2 to 11: no step may leave the board, and the whole walk
// is possible exactly where the piece's places all fit.
TEST_P(RotationWalk, StaysOnTheBoardAtEveryColumn) {
    const KindCase& k = GetParam();
    const Section& section = SectionOf(k);
    // The highest value in each list is the last whole row at which ShapeL's section still
    // applies, 19 in the main table and 21 in the reduced one. The bounds cases further down test
    // both sides of these limits.
    const std::vector<int> heights = k.reduced ? std::vector<int>{1, 5, 19, 21} : std::vector<int>{1, 5, 19};
    for (int y : heights) {
        SCOPED_TRACE("y = " + std::to_string(y));
        std::vector<std::string> offBoard;
        std::vector<int> fullTurn;
        // The range goes past both edges of the board, so guards are also tried on pieces that
        // hang over the side.
        for (int x = -2; x <= 11; ++x) {
            for (const Row& row : section.rows) {
                // Each row gets a fresh piece, put directly on that row's place. A refusal or a
                // bad step in one state therefore cannot hide what the others do.
                FakePiece piece = At(k.layout, static_cast<float>(x), static_cast<float>(y));
                piece.cells[C::Ref] = Resolve(row.at, piece);
                piece.letter = row.state;
                // A refused step is acceptable here; what is collected is a step that was made and
                // ended outside the board. Entries arrive by rising x and then in the section's
                // row order, and KindCase::offBoard must list them in that order, because the
                // vectors are compared element by element.
                if (TryStep(TableOf(k), piece) == StepOutcome::Stepped && !piece.OnBoard(piece.Ref()))
                    offBoard.push_back(std::to_string(x) + ":" + row.state);
            }
            FakePiece piece = At(k.layout, static_cast<float>(x), static_cast<float>(y));
            const eng::Vec3 start = piece.Ref();
            bool whole = true;
            // The walk ends at the first refusal or the first place off the board, so a column
            // counts as a full turn when as many steps as there are rows succeed in sequence.
            for (std::size_t i = 0; i < section.rows.size() && whole; ++i)
                whole = TryStep(TableOf(k), piece) == StepOutcome::Stepped && piece.OnBoard(piece.Ref());
            if (whole && piece.Ref() == start) fullTurn.push_back(x);
        }
        EXPECT_EQ(offBoard, k.offBoard);
        if (y == 1) continue;  // the steps below the pivot's row are refused there on purpose
        std::vector<int> expected;
        for (int x = k.minX; x <= k.maxX; ++x) expected.push_back(x);
        // Equality tests the guards both ways: a column missing from the result means one is too
        // strict, and an extra column means one is too loose.
        EXPECT_EQ(fullTurn, expected);
    }
}

// The table prefix keeps test names unique, since ShapeL, ShapeI and others appear once for each
// table. A second entry with the same table and kind would clash, and the suffix may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, RotationWalk, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KindCase>& param) {
                             return (param.param.reduced ? "Reduced" : "Main") + param.param.layout.kind;
                         });

// --- focused cases

TEST(RotationStep, LandedCellOnTheRaysPathRefusesTheRowAndKeepsTheLetter) {
    struct Case {
        const char* what;
        Template layout;
        const char* state;
        // Offset from the reference cell, not from the pivot. For "L c" the reference cell stands
        // at (4, 6) and the step goes to (5, 7), so {0, 1} is the corner cell (4, 7) and {1, 1} is
        // the destination. The ray runs between those two, and a landed cell on either refuses the
        // row.
        GridPos landedFromRef;
        bool steps;
    };
    const Case cases[] = {
        {"L c: corner cell above", kL, "c", {0, 1}, false},
        {"L c: destination above rt3", kL, "c", {1, 1}, false},
        {"L c: unrelated cell", kL, "c", {-1, 0}, true},
        {"L a: destination left of rt2", kL, "a", {0, 1}, false},
        {"L a: cell below", kL, "a", {0, -1}, true},
        {"O a: corner cell below", kO, "a", {0, -1}, false},
        {"O a: destination below rt1", kO, "a", {-1, -1}, false},
        {"Y e: corner cell below", kY, "e", {0, -1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakePiece piece = At(c.layout, 4, 5);
        const Section* s = MainTable().Find(piece.name);
        ASSERT_NE(s, nullptr);
        // The template has the reference cell where the first letter puts it, so for any other
        // state it must be moved to that row's place along with the letter.
        piece.cells[C::Ref] = Resolve(RowOf(*s, c.state)->at, piece);
        piece.letter = c.state;
        const eng::Vec3 ref = piece.Ref();
        piece.landed.insert({static_cast<int>(ref.x) + c.landedFromRef.x, static_cast<int>(ref.y) + c.landedFromRef.y});

        const StepOutcome outcome = TryStep(MainTable(), piece);

        EXPECT_EQ(outcome, c.steps ? StepOutcome::Stepped : StepOutcome::NoRow);
        if (!c.steps) {
            EXPECT_EQ(piece.letter, c.state);
            EXPECT_EQ(piece.Ref(), ref);
            // A refusal has to leave no trace: neither a move nor a commit is recorded.
            EXPECT_TRUE(piece.calls.empty());
        }
    }
}

// The direction "down" is turned with the anchor the row names. Turning (0, -1) by 90 degrees
// about z gives (1, 0), and 180 degrees gives (0, 1), which is why those offsets block the turned
// cases.
TEST(RotationStep, DownInTheFrameOfAnAnchorFollowsThatAnchorsTurn) {
    struct Case {
        const char* what;
        Template layout;
        const char* state;
        Cell turned;
        float degrees;
        GridPos landedFromRef;
        bool steps;
    };
    const Case cases[] = {
        {"unturned: down is blocked", kI, "b", C::Rt2, 0, {0, -1}, false},
        {"rt2 at 90: the ray runs right", kI, "b", C::Rt2, 90, {1, 0}, false},
        {"rt2 at 90: down no longer matters", kI, "b", C::Rt2, 90, {0, -1}, true},
        {"rt1 turned: row b follows rt2 only", kI, "b", C::Rt1, 90, {0, -1}, false},
        {"rt1 at 90 for row c", kI, "c", C::Rt1, 90, {1, 0}, false},
        {"J row a follows rt2", kJ, "a", C::Rt2, 180, {0, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakePiece piece = At(c.layout, 4, 5);
        piece.cells[C::Ref] = Resolve(RowOf(*MainTable().Find(piece.name), c.state)->at, piece);
        piece.letter = c.state;
        piece.rotationZ[c.turned] = c.degrees;
        const eng::Vec3 ref = piece.Ref();
        piece.landed.insert({static_cast<int>(ref.x) + c.landedFromRef.x, static_cast<int>(ref.y) + c.landedFromRef.y});

        EXPECT_EQ(TryStep(MainTable(), piece), c.steps ? StepOutcome::Stepped : StepOutcome::NoRow);
        // One ray is expected whether the row steps or is refused. The assertion also protects the
        // index below.
        ASSERT_EQ(piece.rays.size(), 1u);
        EXPECT_EQ(piece.rays[0].from, ref.xy());
    }
}

TEST(RotationStep, SectionAndRowBoundsOnThePivot) {
    struct Case {
        const char* what;
        bool reduced;
        Template layout;
        const char* state;
        // Floats, so that a pivot between two columns can be tried: row d of ShapeL refuses x=8
        // but steps at 8.5, because the guard excludes one exact value and not a range.
        float x, y;
        StepOutcome expected;
    };
    const Case cases[] = {
        {"L at y=20", false, kL, "a", 4, 20, StepOutcome::NoSection},
        {"L at y=19", false, kL, "a", 4, 19, StepOutcome::Stepped},
        {"L at y=0", false, kL, "a", 4, 0, StepOutcome::NoSection},
        {"L at y=1", false, kL, "a", 4, 1, StepOutcome::Stepped},
        {"L d at x=8", false, kL, "d", 8, 5, StepOutcome::NoRow},
        {"L d at x=8.5: guards compare exactly", false, kL, "d", 8.5f, 5, StepOutcome::Stepped},
        {"L d at x=7", false, kL, "d", 7, 5, StepOutcome::Stepped},
        {"L h at x=-1", false, kL, "h", -1, 5, StepOutcome::NoRow},
        {"L h at x=0", false, kL, "h", 0, 5, StepOutcome::Stepped},
        {"L g at y=1", false, kL, "g", 4, 1, StepOutcome::NoRow},
        {"I at y=0", false, kI, "b", 4, 0, StepOutcome::Stepped},
        {"I at y=20", false, kI, "b", 4, 20, StepOutcome::NoSection},
        {"J at y=0", false, kJ, "b", 4, 0, StepOutcome::Stepped},
        {"I9 f at y=25", false, kI9, "f", 4, 25, StepOutcome::Stepped},
        {"I9 a at y=-3", false, kI9, "a", 4, -3, StepOutcome::Stepped},
        {"I9 e at y=25", false, kI9, "e", 4, 25, StepOutcome::NoRow},
        {"I9 e at y=19", false, kI9, "e", 4, 19, StepOutcome::Stepped},
        {"I9 e at x=9", false, kI9, "e", 9, 5, StepOutcome::NoRow},
        {"O g at x=9", false, kO, "g", 9, 5, StepOutcome::NoRow},
        {"O a at y=1", false, kO, "a", 4, 1, StepOutcome::NoRow},
        {"reduced L at y=21", true, kReducedL, "a", 4, 21, StepOutcome::Stepped},
        {"reduced L at y=22", true, kReducedL, "a", 4, 22, StepOutcome::NoSection},
        {"reduced L at y=0", true, kReducedL, "a", 4, 0, StepOutcome::NoSection},
        {"reduced I b at y=25", true, kI, "b", 4, 25, StepOutcome::Stepped},
        {"reduced I a at y=22", true, kI, "a", 4, 22, StepOutcome::NoRow},
        {"reduced I a at y=21", true, kI, "a", 4, 21, StepOutcome::Stepped},
        {"reduced A at y=21", true, kA, "a", 4, 21, StepOutcome::Stepped},
        {"A has no section in the main table", false, kA, "a", 4, 5, StepOutcome::NoSection},
        {"R has no section in the reduced table", true, kR, "f", 4, 5, StepOutcome::NoSection},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RotationTable& table = c.reduced ? ReducedTable() : MainTable();
        FakePiece piece = At(c.layout, c.x, c.y);
        piece.validity = true;  // bounds only; the board is not what is tested here
        if (const Section* s = table.Find(piece.name)) piece.cells[C::Ref] = Resolve(RowOf(*s, c.state)->at, piece);
        piece.letter = c.state;
        EXPECT_EQ(TryStep(table, piece), c.expected);
    }
}

TEST(RotationStep, ValidityIsTestedWhereTheSectionSaysAndBeforeTheMove) {
    FakePiece l = At(kL, 4, 5);
    l.validity = false;
    EXPECT_EQ(TryStep(MainTable(), l), StepOutcome::NoSection);

    for (const Template& perRow : {kI, kJ}) {
        FakePiece piece = At(perRow, 4, 5);
        piece.validity = false;
        EXPECT_EQ(TryStep(MainTable(), piece), StepOutcome::NoRow) << perRow.kind;
    }

    // A step onto a landed cell is not undone: validity is a test before the move.
    FakePiece f = At(kF, 4, 5);
    const eng::Vec3 dest = Resolve(RowOf(*MainTable().Find(f.name), "b")->at, f);
    f.landed.insert({static_cast<int>(dest.x), static_cast<int>(dest.y)});
    EXPECT_EQ(TryStep(MainTable(), f), StepOutcome::Stepped);
    EXPECT_FALSE(f.PieceIsValid());
    // The previous step left the piece overlapping a landed cell, so the section's validity test
    // now fails and the piece can turn no further from here.
    EXPECT_EQ(TryStep(MainTable(), f), StepOutcome::NoSection);
}

// A landed cell is put on each row's destination, where a ray would have found it. The step is
// still made, and the empty ray list shows that nothing was tested on the way.
TEST(RotationStep, ShapeFNeverCastsARay) {
    const Section& f = *MainTable().Find("ShapeF(Clone)");
    for (const Row& row : f.rows) {
        SCOPED_TRACE("state " + row.state);
        FakePiece piece = At(kF, 4, 5);
        piece.cells[C::Ref] = Resolve(row.at, piece);
        piece.letter = row.state;
        const eng::Vec3 dest = Resolve(row.destination, piece);
        piece.landed.insert({static_cast<int>(dest.x), static_cast<int>(dest.y)});
        EXPECT_EQ(TryStep(MainTable(), piece), StepOutcome::Stepped);
        EXPECT_EQ(piece.Ref(), dest);
        EXPECT_TRUE(piece.rays.empty());
    }
}

TEST(RotationStep, ReducedShapeJLogsThreeLinesWhenItsRayIsBlocked) {
    FakePiece piece = At(kJ, 4, 5);  // reference cell right of rt3 at (5, 6)
    piece.landed.insert({5, 5});

    EXPECT_EQ(TryStep(ReducedTable(), piece), StepOutcome::NoRow);

    // The lines give, in order, the position of the cell that was hit, its name, and the reference
    // cell's own position, still (5, 6) because the step was refused.
    EXPECT_EQ(piece.logLines, (std::vector<std::string>{"Hitting: (5.0, 5.0, 0.0)", "Hitting Obje: landed",
                                                        "rt pos: (5.0, 6.0, 0.0)"}));
    EXPECT_EQ(piece.letter, "a");
    EXPECT_EQ(piece.Ref(), eng::Vec3(5, 6, 0));
    EXPECT_TRUE(piece.calls.empty());

    // The main table's row a is refused without a word, and a guard that refuses casts nothing.
    FakePiece quiet = At(kJ, 4, 5);
    quiet.landed.insert({5, 5});
    EXPECT_EQ(TryStep(MainTable(), quiet), StepOutcome::NoRow);
    EXPECT_TRUE(quiet.logLines.empty());
    // With the pivot at column 9 the reference cell stands at (10, 6), so a ray down would hit the
    // landed cell at (10, 5). No ray and no log line means that the column guard refused first.
    // Validity is forced so that the piece's position off the board cannot be the reason for the
    // refusal.
    FakePiece atNine = At(kJ, 9, 5);
    atNine.validity = true;
    atNine.landed.insert({10, 5});
    EXPECT_EQ(TryStep(ReducedTable(), atNine), StepOutcome::NoRow);
    EXPECT_TRUE(atNine.rays.empty());
    EXPECT_TRUE(atNine.logLines.empty());
}

// With top set, rows b to h put the reference cell back on the place of its current state, write
// step number 1 to both counters and leave the letter alone.
TEST(RotationStep, ReducedShapeJWithTopHoldsTheReferenceCellOnItsPlace) {
    const Section& j = *ReducedTable().Find("ShapeJ(Clone)");
    for (const char* state : {"b", "c", "d", "e", "f", "g", "h"}) {
        SCOPED_TRACE(state);
        FakePiece piece = At(kJ, 4, 5);
        piece.top = true;
        piece.letter = state;
        const eng::Vec3 place = Resolve(RowOf(j, state)->at, piece);
        piece.cells[C::Ref] = {0, 0, 0};  // knocked off its place

        EXPECT_EQ(TryStep(ReducedTable(), piece), StepOutcome::HeldAtTop);
        // The second call must give the same result as the first, since holding changes nothing
        // that would end it. Each call records one move, hence the two calls counted below.
        EXPECT_EQ(TryStep(ReducedTable(), piece), StepOutcome::HeldAtTop);

        EXPECT_EQ(piece.Ref(), place);
        EXPECT_EQ(piece.letter, state);
        EXPECT_EQ(piece.ownStepNumber, 1);
        EXPECT_EQ(piece.pieceStepNumber, 1);
        EXPECT_EQ(piece.calls.size(), 2u) << "only moves, no commit";
    }
    // Row a ignores the flag, and so does the main table.
    FakePiece a = At(kJ, 4, 5);
    a.top = true;
    EXPECT_EQ(TryStep(ReducedTable(), a), StepOutcome::Stepped);
    FakePiece main = At(kJ, 4, 5);
    main.top = true;
    main.letter = "c";
    main.cells[C::Ref] = Resolve(RowOf(*MainTable().Find(main.name), "c")->at, main);
    EXPECT_EQ(TryStep(MainTable(), main), StepOutcome::Stepped);
}

TEST(RotationStep, OneCallMakesOneStepInOrderAndTheLockMatchesNothing) {
    FakePiece piece = At(kL, 4, 5);  // state g, right of rt1 at (6, 4)
    EXPECT_EQ(TryStep(MainTable(), piece), StepOutcome::Stepped);
    // After the move the piece is in state h, whose row could apply at once, but one call stops
    // after one step. The commit carries the step number and the new letter, and comes after the
    // move.
    EXPECT_EQ(piece.calls, (std::vector<std::string>{"move (5.0, 3.0, 0.0)", "commit 3 h"}));

    piece.letter = "aa";
    EXPECT_EQ(TryStep(MainTable(), piece), StepOutcome::NoRow);
    piece.letter = "";
    EXPECT_EQ(TryStep(MainTable(), piece), StepOutcome::NoRow);
    piece.name = "ShapeL";
    piece.letter = "h";
    EXPECT_EQ(TryStep(MainTable(), piece), StepOutcome::NoSection);
    EXPECT_EQ(piece.calls.size(), 2u);
}

TEST(RotationStep, PlacesTakeEachCoordinateFromTheNamedCellUnrounded) {
    FakePiece piece = At(kW, 4, 5);
    piece.cells[C::Rt1] = {4.25f, 3.5f, 0.0f};
    piece.cells[C::Rt2] = {4.0f, 5.0f, 1.5f};
    piece.cells[C::Rt3] = {2.75f, 6.0f, -2.0f};
    piece.cells[C::Rt4] = {3.0f, 6.0f, 7.0f};
    // A Place names a cell and an offset for x, the same for y, and a cell for z. Here x is 4.25 +
    // 0 and y is 3.5 - 1, both from rt1, and z is the 7.0 of rt4. The fractions would show up any
    // rounding to the grid.
    EXPECT_EQ(Resolve(Place{C::Rt1, 0, C::Rt1, -1, C::Rt4}, piece), eng::Vec3(4.25f, 2.5f, 7.0f));
    EXPECT_EQ(Resolve(Place{C::Rt3, 0, C::Rt2, 1, C::Rt2}, piece), eng::Vec3(2.75f, 6.0f, 1.5f));
    EXPECT_EQ(Resolve(Place{C::Rt2, -1, C::Rt2, 0, C::Rt2}, piece), eng::Vec3(3.0f, 5.0f, 1.5f));

    // ShapeW row a: below rt1 with the z of rt4.
    piece.validity = true;
    // One column right of rt1, which is where row a has the reference cell: 4.25 + 1 and 3.5.
    piece.cells[C::Ref] = {5.25f, 3.5f, 0.0f};
    EXPECT_EQ(TryStep(MainTable(), piece), StepOutcome::Stepped);
    EXPECT_EQ(piece.Ref(), eng::Vec3(4.25f, 2.5f, 7.0f));
}

// TryStep reports a missing anchor as an ordinary refusal with a log line and makes no move.
// Resolve called directly throws instead, so code that uses it alone must know that the named
// cells exist.
TEST(RotationStep, AMissingAnchorRefusesTheRowWithOneLogLine) {
    FakePiece piece = At(kF, 4, 5);
    piece.cells.erase(C::Rt4);
    piece.letter = "c";  // moves above rt4
    // Above rt3, the place of state c, so that the missing rt4 matters for the destination and not
    // for the starting place.
    piece.cells[C::Ref] = {4, 7, 0};

    EXPECT_EQ(TryStep(MainTable(), piece), StepOutcome::NoRow);
    EXPECT_EQ(piece.logLines, (std::vector<std::string>{
                                  "rotation: ShapeF(Clone) state 'c' needs rt4, which the piece does not have"}));
    EXPECT_TRUE(piece.calls.empty());
    EXPECT_THROW(Resolve(Place{C::Rt4, 0, C::Rt4, 1, C::Rt4}, piece), std::logic_error);
}

}  // namespace
}  // namespace game::rotation
