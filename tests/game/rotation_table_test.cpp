// The rotation table loader: the shipped files, the text forms, and the messages for damaged data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/rotation/RotationTable.h"
#include "tests/game/FakePiece.h"

namespace game::rotation {
namespace {

using nlohmann::json;
using fake::ShippedTablePath;
using C = Cell;

// Keeps file order, so one vector comparison checks the number of sections, their names and their
// sequence.
std::vector<std::string> Names(const RotationTable& t) {
    std::vector<std::string> out;
    for (const Section& s : t.sections) out.push_back(s.pieceName);
    return out;
}

// Joins the state letters in row order, which turns a section's row sequence into one short string
// such as "bcdefgha".
std::string States(const Section& s) {
    std::string out;
    for (const Row& r : s.rows) out += r.state;
    return out;
}

TEST(RotationTableFile, MainTableHasItsSixteenSectionsInOrder) {
    // Reads the real asset, so this test pins the shipped data as well as the loader: an edit to
    // the table has to be matched here.
    const RotationTable t = LoadRotationTableFile(ShippedTablePath("block.json"));
    EXPECT_EQ(Names(t), (std::vector<std::string>{
                            "ShapeL(Clone)", "ShapeI(Clone)", "ShapeI9(Clone)", "ShapeT(Clone)", "ShapeS(Clone)",
                            "ShapeJ(Clone)", "ShapeR(Clone)", "ShapeRRRR(Clone)", "ShapeF(Clone)", "ShapeU(Clone)",
                            "ShapeZ(Clone)", "ShapeO(Clone)", "ShapeY(Clone)", "ShapeW(Clone)", "ShapeI1(Clone)",
                            "ShapeH(Clone)"}));
    // Lined up by index with the names above. Rows need not start at state a: entry 1, ShapeI,
    // runs from b round to a, and entry 2, ShapeI9, starts at e.
    const std::vector<std::string> order = {"abcdefgh", "bcdefgha", "efghabcd", "abcdefgh", "abcdefg",  "abcdefgh",
                                            "fgabcde",  "abcdefgh", "abcdefghi", "abcdefghi", "abcdefg", "abcdefg",
                                            "abcdefghi", "abcdefgh", "abcdef",   "abcdefg"};
    for (std::size_t i = 0; i < t.sections.size(); ++i) EXPECT_EQ(States(t.sections[i]), order[i]) << Names(t)[i];

    // In whole cells the pair admits y from 1 to 19. Vectors compare in order, so the sequence in
    // which the table lists its guards matters too.
    const std::vector<Guard> usual = {{GuardKind::YBelow, 20}, {GuardKind::YAtLeast, 1}};
    for (const Section& s : t.sections) {
        SCOPED_TRACE(s.pieceName);
        // These two pieces ask for validity on their rows, the others on the section. The checks
        // below expect the flag on exactly one of the two levels, never on both.
        const bool perRow = s.pieceName == "ShapeI(Clone)" || s.pieceName == "ShapeJ(Clone)";
        if (perRow) {
            EXPECT_EQ(s.guards, (std::vector<Guard>{{GuardKind::YBelow, 20}, {GuardKind::YAtLeast, 0}}));
        } else if (s.pieceName == "ShapeI9(Clone)") {
            // ShapeI9 has no limits at section level; its first row, checked after the loop,
            // carries its own.
            EXPECT_TRUE(s.guards.empty());
        } else {
            EXPECT_EQ(s.guards, usual);
        }
        EXPECT_EQ(s.requireValid, !perRow);
        for (const Row& r : s.rows) {
            EXPECT_EQ(r.requireValid, perRow);
            EXPECT_FALSE(r.logWhenBlocked || r.holdAtWhenTop);
            // ShapeF turns without any ray test; in the other sections each row must have one.
            EXPECT_EQ(r.ray.has_value(), s.pieceName != "ShapeF(Clone)");
        }
    }
    // Find returns a pointer to the section inside the table, so the reference is good only as
    // long as t lives.
    const Section& i9 = *t.Find("ShapeI9(Clone)");
    // Rows are indexed by file position, not by letter: ShapeI9's order is "efghabcd", so rows[0]
    // is state e.
    EXPECT_EQ(i9.rows[0].guards,
              (std::vector<Guard>{{GuardKind::XNot, 9}, {GuardKind::YBelow, 20}, {GuardKind::YAtLeast, 0}}));
    // Position 7 of "abcdefgh" is state h. Its list holds just the extra x condition, since the y
    // limits for ShapeL are on the section.
    EXPECT_EQ(t.Find("ShapeL(Clone)")->rows[7].guards, (std::vector<Guard>{{GuardKind::XNot, -1}}));
    EXPECT_EQ(t.Find("ShapeRRRR(Clone)")->rt4, eng::Vec2(-1, 1));
    // An anchor the file does not give stays empty and is not read as (0, 0), which would be the
    // place of rt1.
    EXPECT_FALSE(t.Find("ShapeI1(Clone)")->rt3.has_value());
}

TEST(RotationTableFile, ReducedTableHasItsNineSectionsInOrder) {
    const RotationTable t = LoadRotationTableFile(ShippedTablePath("block1.json"));
    EXPECT_EQ(Names(t), (std::vector<std::string>{"ShapeL(Clone)", "ShapeI(Clone)", "ShapeT(Clone)", "ShapeZ(Clone)",
                                                  "ShapeS(Clone)", "ShapeJ(Clone)", "ShapeA(Clone)", "ShapeF(Clone)",
                                                  "ShapeU(Clone)"}));
    for (const Section& s : t.sections) {
        SCOPED_TRACE(s.pieceName);
        // ShapeI keeps its limits on the rows here, so the section list is empty and the first row
        // repeats the y range next to its x condition.
        if (s.pieceName == "ShapeI(Clone)") {
            EXPECT_TRUE(s.guards.empty());
            EXPECT_EQ(s.rows[0].guards,
                      (std::vector<Guard>{{GuardKind::XNot, 9}, {GuardKind::YAtMost, 21}, {GuardKind::YAtLeast, 1}}));
        } else {
            // YAtMost includes its number: whole-cell y may be 1 to 21, whereas the main table's
            // YBelow 20 ends at 19.
            EXPECT_EQ(s.guards, (std::vector<Guard>{{GuardKind::YAtMost, 21}, {GuardKind::YAtLeast, 1}}));
        }
        // ShapeJ is the exception in this table: validity moves to its rows, the first row alone
        // casts a ray and logs when blocked, and the rows after it hold at the top instead.
        const bool j = s.pieceName == "ShapeJ(Clone)";
        EXPECT_EQ(s.requireValid, !j);
        for (std::size_t i = 0; i < s.rows.size(); ++i) {
            const Row& r = s.rows[i];
            EXPECT_EQ(r.requireValid, j);
            EXPECT_EQ(r.ray.has_value(), j && i == 0);
            EXPECT_EQ(r.logWhenBlocked, j && i == 0);
            EXPECT_EQ(r.holdAtWhenTop, j && i > 0);
        }
    }
    // Anchors are offsets from rt1, which is the origin and so has no entry of its own.
    const Section& a = *t.Find("ShapeA(Clone)");
    EXPECT_EQ(a.rt2, eng::Vec2(-1, 0));
    EXPECT_EQ(a.rt3, eng::Vec2(-2, 0));
    EXPECT_EQ(a.rt4, eng::Vec2(-1, 1));
    // The zero offsets are what the start word "self" reads as, and frameOf is filled by a
    // direction ending in "in-frame-of-rt2".
    const RayTest& ray = *t.Find("ShapeJ(Clone)")->rows[0].ray;
    EXPECT_EQ(ray.frameOf, C::Rt2);
    EXPECT_EQ(ray.fromDx, 0);
    EXPECT_EQ(ray.fromDy, 0);
}

// A one-section table that every damaged case below starts from.
json GoodDoc() {
    // The two rows lead to each other, and each "to" repeats the other's "at", because the loader
    // rejects a destination that is not where the next state stands. Only rt2 is anchored, so
    // naming rt3 or rt4 is a fault, and row b has no ray. The json delimiter is needed since the
    // text contains a closing parenthesis followed by a quote, which would end a plain raw string.
    // The document is returned by value, so a test can damage its copy freely.
    return json::parse(R"json({ "sections": [
      { "piece": "ShapeQ(Clone)", "guards": ["y<20"], "valid": "section", "anchors": { "rt2": [0, 1] },
        "rows": [
          { "state": "a", "at": "left of rt1", "guards": [], "ray": "self up", "to": "left of rt2",
            "next": "b", "step": "2 piece" },
          { "state": "b", "at": "left of rt2", "guards": ["x!=0"], "ray": "none", "to": "left of rt1",
            "next": "a", "step": "3" } ] } ] })json");
}

// Turns a parse into its message. The "(no error)" text makes wrongly accepted data show up as a
// readable mismatch, while an exception of another type escapes and fails the test.
std::string ErrorOf(const json& doc) {
    try {
        ParseRotationTable(doc, "t.json");
    } catch (const TableError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(RotationTableText, TheGoodSnippetReadsAsWritten) {
    const RotationTable t = ParseRotationTable(GoodDoc(), "t.json");
    // An assertion that stops the test, because the lines below index into the list.
    ASSERT_EQ(t.sections.size(), 1u);
    const Section& s = t.sections[0];
    ASSERT_EQ(s.rows.size(), 2u);
    const Row& a = s.rows[0];
    // A place takes x, y and z from cells separately, with offsets on x and y. "left of rt1"
    // becomes x of rt1 minus 1, y of rt1 plus 0, and z of rt1.
    EXPECT_EQ(a.at, (Place{C::Rt1, -1, C::Rt1, 0, C::Rt1}));
    EXPECT_EQ(a.destination, (Place{C::Rt2, -1, C::Rt2, 0, C::Rt2}));
    ASSERT_TRUE(a.ray.has_value());
    EXPECT_EQ(a.ray->heading, Heading::Up);
    EXPECT_FALSE(a.ray->frameOf.has_value());
    // "2 piece" splits into the number 2 and the pieceStep flag; the plain "3" of the other row
    // leaves the flag off.
    EXPECT_EQ(a.step, 2);
    EXPECT_TRUE(a.pieceStep);
    EXPECT_EQ(s.rows[1].step, 3);
    EXPECT_FALSE(s.rows[1].pieceStep);
    EXPECT_FALSE(s.rows[1].ray.has_value());
    // Compares addresses, so Find must return the table's own section and not a copy. The name has
    // to match in full: without "(Clone)" nothing is found.
    EXPECT_EQ(t.Find("ShapeQ(Clone)"), &s);
    EXPECT_EQ(t.Find("ShapeQ"), nullptr);
}

TEST(RotationTableText, PlacesRaysAndGuardsInTheirWrittenForms) {
    struct PlaceCase {
        const char* text;
        Place expected;
    };
    // Without a "(z of rtN)" suffix, z comes from the cell that gives y: "(x of rt2, y of rt1 +
    // 1)" takes z from rt1, and "(x of rt1,y of rt2+1)" from rt2. Spacing is free, both between
    // words and around the signs.
    const PlaceCase places[] = {
        {"right of rt2", {C::Rt2, 1, C::Rt2, 0, C::Rt2}},
        {"above rt2", {C::Rt2, 0, C::Rt2, 1, C::Rt2}},
        {"below rt1 (z of rt2)", {C::Rt1, 0, C::Rt1, -1, C::Rt2}},
        {"(x of rt2, y of rt1 + 1)", {C::Rt2, 0, C::Rt1, 1, C::Rt1}},
        {"(x of rt1,y of rt2+1)", {C::Rt1, 0, C::Rt2, 1, C::Rt2}},
        {"(x of rt2 - 1, y of rt1) (z of rt2)", {C::Rt2, -1, C::Rt1, 0, C::Rt2}},
        {"  left   of rt1 ", {C::Rt1, -1, C::Rt1, 0, C::Rt1}},
    };
    for (const PlaceCase& c : places) {
        SCOPED_TRACE(c.text);
        json doc = GoodDoc();
        // The same text goes into row b's "at" and row a's "to". Changing one alone would fail the
        // check that a destination is where the next state stands.
        doc["sections"][0]["rows"][1]["at"] = c.text;
        doc["sections"][0]["rows"][0]["to"] = c.text;
        EXPECT_EQ(ParseRotationTable(doc, "t.json").sections[0].rows[1].at, c.expected);
    }

    struct RayCase {
        const char* text;
        int dx, dy;
        Heading heading;
        std::optional<Cell> frame;
    };
    // The first word shifts the start by one cell and the second gives the heading, so "below
    // left" starts at dy -1 and looks left. The two do not affect each other.
    const RayCase rays[] = {
        {"above right", 0, 1, Heading::Right, std::nullopt},
        {"below left", 0, -1, Heading::Left, std::nullopt},
        {"left up", -1, 0, Heading::Up, std::nullopt},
        {"right down", 1, 0, Heading::Down, std::nullopt},
        {"self down-in-frame-of-rt2", 0, 0, Heading::Down, C::Rt2},
    };
    for (const RayCase& c : rays) {
        SCOPED_TRACE(c.text);
        json doc = GoodDoc();
        doc["sections"][0]["rows"][0]["ray"] = c.text;
        // Copied out by value because the parsed table is a temporary that is gone after this
        // statement; a reference to its ray would dangle.
        const RayTest ray = *ParseRotationTable(doc, "t.json").sections[0].rows[0].ray;
        EXPECT_EQ(ray.fromDx, c.dx);
        EXPECT_EQ(ray.fromDy, c.dy);
        EXPECT_EQ(ray.heading, c.heading);
        EXPECT_EQ(ray.frameOf, c.frame);
    }

    json doc = GoodDoc();
    // Covers all five comparison forms, a negative number and a guard written with spaces. The
    // braced list of strings becomes a JSON array, as the loader expects.
    doc["sections"][0]["guards"] = {"x!=-1", "y != 1", "y<20", "y>=0", "y<=21"};
    EXPECT_EQ(ParseRotationTable(doc, "t.json").sections[0].guards,
              (std::vector<Guard>{{GuardKind::XNot, -1},
                                  {GuardKind::YNot, 1},
                                  {GuardKind::YBelow, 20},
                                  {GuardKind::YAtLeast, 0},
                                  {GuardKind::YAtMost, 21}}));
}

TEST(RotationTableText, DamagedDataNamesTheFileThePlaceAndTheFault) {
    struct Case {
        std::function<void(json&)> damage;
        std::string message;
    };
    // The explicit json& return type matters: a deduced one would return a copy, and the damage
    // would never reach the document.
    auto row = [](json& d, int i) -> json& { return d["sections"][0]["rows"][i]; };
    // The list of accepted forms that ends the "cannot read place" messages, kept once because two
    // cases share it.
    const std::string kPlaces =
        " (expected 'left of rtN', 'right of rtN', 'above rtN', 'below rtN' or '(x of rtN, y of rtM + K)', "
        "optionally followed by '(z of rtN)')";
    // Each message runs from file to place to fault, with indexes counted from 0. Parsing stops at
    // the first fault it reports, so these texts also fix the order of checks: giving row 1 the
    // state 'a' leaves row 0's next 'b' without a row as well, yet the duplicate is what must be
    // named.
    const Case cases[] = {
        {[&](json& d) { row(d, 0)["ray"] = "self upp"; },
         "t.json: sections[0].rows[0].ray: unknown direction 'upp' (expected up, down, left, right or "
         "down-in-frame-of-rtN)"},
        {[&](json& d) { row(d, 0)["ray"] = "abov up"; },
         "t.json: sections[0].rows[0].ray: unknown start 'abov' (expected self, above, below, left or right)"},
        {[&](json& d) { row(d, 0)["ray"] = "up"; },
         "t.json: sections[0].rows[0].ray: expected '<start> <direction>' or 'none', got 'up'"},
        {[&](json& d) { row(d, 0)["ray"] = "self down-in-frame-of-rt3"; },
         "t.json: sections[0].rows[0].ray: names rt3, but the section's anchors have no rt3"},
        {[&](json& d) { row(d, 0)["ray"] = "self down-in-frame-of-rt9"; },
         "t.json: sections[0].rows[0].ray: unknown cell 'rt9' in direction 'down-in-frame-of-rt9' (expected rt1 .. "
         "rt4)"},
        {[&](json& d) { row(d, 0)["nxt"] = "b"; }, "t.json: sections[0].rows[0]: unknown key 'nxt'"},
        {[&](json& d) { row(d, 0).erase("next"); }, "t.json: sections[0].rows[0]: missing key 'next'"},
        {[&](json& d) { row(d, 1)["next"] = "c"; },
         "t.json: sections[0].rows[1].next: no row of this section has state 'c'"},
        {[&](json& d) { row(d, 1)["state"] = "a"; },
         "t.json: sections[0].rows[1].state: duplicate state 'a' (also rows[0])"},
        {[&](json& d) { row(d, 1)["state"] = "aa"; },
         "t.json: sections[0].rows[1].state: expected one lowercase letter, got 'aa'"},
        {[&](json& d) { row(d, 0)["to"] = "left of rt4"; },
         "t.json: sections[0].rows[0].to: names rt4, but the section's anchors have no rt4"},
        {[&](json& d) { row(d, 0)["to"] = "above rt2"; },
         "t.json: sections[0].rows[0].to: 'above rt2' is not where state 'b' stands ('left of rt2')"},
        {[&](json& d) { row(d, 0)["at"] = "lft of rt1"; },
         "t.json: sections[0].rows[0].at: cannot read place 'lft of rt1'" + kPlaces},
        {[&](json& d) { row(d, 0)["at"] = "left of rt1 (z of rt2"; },
         "t.json: sections[0].rows[0].at: cannot read place 'left of rt1 (z of rt2'" + kPlaces},
        {[&](json& d) { row(d, 0)["at"] = "left of rt7"; },
         "t.json: sections[0].rows[0].at: unknown cell 'rt7' in place 'left of rt7' (expected rt1 .. rt4)"},
        {[&](json& d) { row(d, 0)["at"] = 3; }, "t.json: sections[0].rows[0].at: expected a string"},
        {[&](json& d) { d["sections"][0]["guards"] = {"y=<20"}; },
         "t.json: sections[0].guards[0]: cannot read guard 'y=<20' (expected x!=N, y!=N, y<N, y>=N or y<=N)"},
        {[&](json& d) { row(d, 1)["guards"] = {"x<3"}; },
         "t.json: sections[0].rows[1].guards[0]: cannot read guard 'x<3' (expected x!=N, y!=N, y<N, y>=N or y<=N)"},
        {[&](json& d) { row(d, 1)["guards"] = "x!=3"; },
         "t.json: sections[0].rows[1].guards: expected a list of guards such as [\"y<20\", \"x!=8\"]"},
        {[&](json& d) { d["sections"][0]["valid"] = "always"; },
         "t.json: sections[0].valid: unknown value 'always' (expected section, row or none)"},
        {[&](json& d) { d["sections"][0].erase("valid"); }, "t.json: sections[0]: missing key 'valid'"},
        {[&](json& d) { row(d, 0)["step"] = "2 pieces"; },
         "t.json: sections[0].rows[0].step: cannot read step '2 pieces' (expected a whole number of at least 1, "
         "optionally followed by 'piece', e.g. \"2 piece\")"},
        {[&](json& d) { row(d, 0)["step"] = "0"; },
         "t.json: sections[0].rows[0].step: cannot read step '0' (expected a whole number of at least 1, "
         "optionally followed by 'piece', e.g. \"2 piece\")"},
        {[&](json& d) { row(d, 0)["step"] = 2; }, "t.json: sections[0].rows[0].step: expected a string"},
        {[&](json& d) { row(d, 1)["logWhenBlocked"] = true; },
         "t.json: sections[0].rows[1].logWhenBlocked: the row has no ray to report on"},
        {[&](json& d) { row(d, 1)["holdAtWhenTop"] = "yes"; },
         "t.json: sections[0].rows[1].holdAtWhenTop: expected true or false"},
        {[&](json& d) { d["sections"][0]["rows"] = json::array(); },
         "t.json: sections[0].rows: a section needs at least one row"},
        {[&](json& d) { d["sections"][0]["rows"][0] = "row"; }, "t.json: sections[0].rows[0]: expected a row object"},
        {[&](json& d) { d["sections"][0]["anchors"] = {{"rt5", {0, 1}}}; },
         "t.json: sections[0].anchors: unknown anchor 'rt5' (expected rt2, rt3 or rt4; rt1 is the origin of the "
         "layout)"},
        {[&](json& d) { d["sections"][0]["anchors"]["rt2"] = {0.5, 1}; },
         "t.json: sections[0].anchors.rt2: expected [x, y] in whole cells relative to rt1"},
        {[&](json& d) { d["sections"][0].erase("piece"); }, "t.json: sections[0]: missing key 'piece'"},
        {[&](json& d) { d["sections"][0]["piece"] = ""; }, "t.json: sections[0].piece: the piece name is empty"},
        {[&](json& d) { d["sections"].push_back(d["sections"][0]); },
         "t.json: sections[1].piece: duplicate piece 'ShapeQ(Clone)' (also sections[0])"},
        {[&](json& d) { d["sections"] = json::array(); }, "t.json: sections: the table has no sections"},
        {[&](json& d) { d["version"] = 2; }, "t.json: unknown key 'version'"},
        {[&](json& d) { d = json::array(); }, "t.json: expected an object with the key 'sections'"},
    };
    for (const Case& c : cases) {
        // A fresh document for each case, so one case's damage cannot carry over into the next.
        json doc = GoodDoc();
        c.damage(doc);
        EXPECT_EQ(ErrorOf(doc), c.message);
    }
}

class RotationTableLoad : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::path(::testing::TempDir()) / "rotation_table_test";
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // The temporary stream closes at the end of its statement, so the text is on disk before the
    // path is handed to the loader.
    std::filesystem::path Write(const std::string& name, const std::string& text) {
        const auto path = dir_ / name;
        std::ofstream(path) << text;
        return path;
    }
    // The counterpart of ErrorOf for files: it goes through opening and JSON parsing as well, so
    // their failures must also arrive as TableError.
    static std::string ErrorLoading(const std::filesystem::path& p) {
        try {
            LoadRotationTableFile(p);
        } catch (const TableError& e) {
            return e.what();
        }
        return "(no error)";
    }
    std::filesystem::path dir_;
};

TEST_F(RotationTableLoad, FileFaultsNameTheFile) {
    const auto missing = dir_ / "nothere.json";
    // The message gives the bare file name, not the folder, followed by the system's own reason.
    EXPECT_EQ(ErrorLoading(missing), "nothere.json: cannot be read: No such file or directory");
    // The position can be counted by hand: on the second line two spaces, the brace, a space, the
    // quoted key, the colon and another space fill columns 1 to 13, so the stray '}' is at column
    // 14.
    EXPECT_EQ(ErrorLoading(Write("bad.json", "{ \"sections\": [\n  { \"piece\": }\n] }")),
              "bad.json: parse error at line 2, column 14: syntax error while parsing value - unexpected '}'; "
              "expected '[', '{', or a literal");
    json doc = GoodDoc();
    doc["sections"][0]["rows"][0]["ray"] = "self upp";
    // rfind with position 0 yields 0 just when the text starts with the prefix. The rest of this
    // message is already checked in full by the damaged-data cases; here it matters that the name
    // comes from the file on disk.
    EXPECT_EQ(ErrorLoading(Write("damaged.json", doc.dump(2))).rfind("damaged.json: sections[0].rows[0].ray: ", 0),
              0u);
    // The undamaged document written the same way loads, so the failures above come from the
    // contents and not from how the files are written.
    EXPECT_EQ(LoadRotationTableFile(Write("good.json", GoodDoc().dump())).sections.size(), 1u);
}

}  // namespace
}  // namespace game::rotation
