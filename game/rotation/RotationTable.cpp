/*
 * Turns the JSON text of a rotation table into a checked RotationTable, or throws a TableError
 * that says where the trouble is. LoadRotationTableFile reads and parses the text and hands the
 * document to ParseRotationTable, which runs a TableReader down from the sections to the rows. The
 * readers for places, rays, guards and steps know just their own phrase and throw BadText;
 * TableReader::Parse catches that and adds the path. A section's anchors have to be read before
 * its rows, and its rows before the links between them can be checked. The first failure ends the
 * read, so no partial table is returned.
 */
#include "game/rotation/RotationTable.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <initializer_list>
#include <map>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/FileText.h"

namespace game::rotation {

std::string_view CellName(Cell c) {
    switch (c) {
        case Cell::Ref: return "ref";
        case Cell::Rt1: return "rt1";
        case Cell::Rt2: return "rt2";
        case Cell::Rt3: return "rt3";
        case Cell::Rt4: return "rt4";
    }
    return "?";
}

// A linear scan with an exact, case-sensitive match. The result points into `sections`, so it is
// good only while the table lives and that vector is unchanged.
const Section* RotationTable::Find(std::string_view pieceName) const {
    for (const Section& s : sections)
        if (s.pieceName == pieceName) return &s;
    return nullptr;
}

namespace {

using nlohmann::json;

// Thrown by the text readers below; the caller adds the file and the place.
struct BadText {
    std::string what;
};

const char* const kPlaceForms =
    "expected 'left of rtN', 'right of rtN', 'above rtN', 'below rtN' or '(x of rtN, y of rtM + K)', "
    "optionally followed by '(z of rtN)'";

// The cell names a file may use. "ref" is refused here although CellName can print it: places are
// given relative to anchors, and the reference cell is the one being placed.
std::optional<Cell> CellFromName(std::string_view s) {
    if (s == "rt1") return Cell::Rt1;
    if (s == "rt2") return Cell::Rt2;
    if (s == "rt3") return Cell::Rt3;
    if (s == "rt4") return Cell::Rt4;
    return std::nullopt;
}

// The number must fill the whole text: "12" gives 12 and "-3" gives -3, while "", "+3", "1x", " 3"
// and values outside int give nullopt.
std::optional<int> WholeNumber(std::string_view s) {
    int v = 0;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    if (s.empty() || ec != std::errc() || p != end) return std::nullopt;
    return v;
}

// Splits on runs of white space and yields no empty words: "  2   piece " gives "2" and "piece".
std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> out;
    std::string cur;
    for (char ch : text) {
        // The cast matters: isspace is undefined for negative values, which bytes of non-ASCII
        // text have where char is signed.
        if (std::isspace(static_cast<unsigned char>(ch))) {
            if (!cur.empty()) out.push_back(std::move(cur));
            // A moved-from string has an unspecified value, so it is cleared before the next word
            // is built in it.
            cur.clear();
        } else {
            cur += ch;
        }
    }
    if (!cur.empty()) out.push_back(std::move(cur));
    return out;
}

// Places are short phrases; punctuation is split off so that "(x of rt3,y of rt2+1)" reads like
// the spaced form.
class PlaceReader {
public:
    // Splits the text into tokens at once: "(x of rt3,y of rt2+1)" becomes the eleven tokens ( x
    // of rt3 , y of rt2 + 1 ). The reader keeps a view of the text for its messages, so the text
    // must outlive it.
    explicit PlaceReader(std::string_view text) : text_(text) {
        std::string cur;
        auto flush = [&] {
            if (!cur.empty()) tokens_.push_back(std::move(cur));
            cur.clear();
        };
        for (char ch : text) {
            if (std::isspace(static_cast<unsigned char>(ch))) {
                flush();
            } else if (ch == '(' || ch == ')' || ch == ',' || ch == '+' || ch == '-') {
                flush();
                tokens_.emplace_back(1, ch);
            } else {
                cur += ch;
            }
        }
        flush();
    }

    // Walks the tokens once from front to back, so a reader serves for one call. "left of rt2"
    // gives x from rt2 with dx -1, and y and z from rt2. "(x of rt3, y of rt2 + 1)" gives x from
    // rt3, y from rt2 with dy 1, and z from rt2.
    Place Read() {
        Place p;
        if (Accept("(")) {
            Expect("x");
            Expect("of");
            const Cell cx = ExpectCell();
            const int dx = Offset();
            Expect(",");
            Expect("y");
            Expect("of");
            const Cell cy = ExpectCell();
            const int dy = Offset();
            Expect(")");
            // Without a z phrase, z comes from the cell that gives y.
            p = {cx, dx, cy, dy, cy};
        } else if (Accept("left")) {
            Expect("of");
            const Cell c = ExpectCell();
            p = {c, -1, c, 0, c};
        } else if (Accept("right")) {
            Expect("of");
            const Cell c = ExpectCell();
            p = {c, 1, c, 0, c};
        } else if (Accept("above")) {
            const Cell c = ExpectCell();
            p = {c, 0, c, 1, c};
        } else if (Accept("below")) {
            const Cell c = ExpectCell();
            p = {c, 0, c, -1, c};
        } else {
            Unreadable();
        }
        // The z phrase may follow any of the forms and replaces zFrom alone, so it has to be read
        // after p is filled. "above rt3 (z of rt1)" keeps x and y on rt3 and takes z from rt1.
        if (Accept("(")) {
            Expect("z");
            Expect("of");
            p.zFrom = ExpectCell();
            Expect(")");
        }
        // Left-over tokens are an error, so "left of rt2 rt3" is refused instead of being read as
        // its first three words.
        if (i_ != tokens_.size()) Unreadable();
        return p;
    }

private:
    [[noreturn]] void Unreadable() const {
        throw BadText{"cannot read place '" + std::string(text_) + "' (" + kPlaceForms + ")"};
    }
    // Moves on only when the token matches, so Read can try one word after another without losing
    // its place.
    bool Accept(std::string_view t) {
        if (i_ < tokens_.size() && tokens_[i_] == t) {
            ++i_;
            return true;
        }
        return false;
    }
    void Expect(std::string_view t) {
        if (!Accept(t)) Unreadable();
    }
    // Running out of tokens is reported as an unreadable place, but a word that is no cell gets a
    // message naming that word.
    Cell ExpectCell() {
        if (i_ >= tokens_.size()) Unreadable();
        const std::string& t = tokens_[i_];
        if (auto c = CellFromName(t)) {
            ++i_;
            return *c;
        }
        throw BadText{"unknown cell '" + t + "' in place '" + std::string(text_) + "' (expected rt1 .. rt4)"};
    }
    // Reads an optional signed offset; with no sign it takes no token and returns 0, so the stray
    // 1 in "rt2 1" is left for the caller to refuse. A '-' is its own token, so the number after
    // the sign cannot carry another: "- 2" gives -2, "+ -1" is refused. The number is therefore
    // not negative, and changing its sign cannot overflow.
    int Offset() {
        int sign = 0;
        if (Accept("+")) sign = 1;
        else if (Accept("-")) sign = -1;
        if (sign == 0) return 0;
        if (i_ >= tokens_.size()) Unreadable();
        auto v = WholeNumber(tokens_[i_]);
        if (!v) Unreadable();
        ++i_;
        return sign * *v;
    }

    std::string_view text_;
    std::vector<std::string> tokens_;
    std::size_t i_ = 0;
};

// Two words give the start cell and the direction: "left down" starts at (-1, 0) from the
// reference cell and heads down. "none" on its own gives nullopt, which is how a row says it has
// no ray.
std::optional<RayTest> ReadRay(std::string_view text) {
    const std::vector<std::string> w = Words(text);
    if (w.size() == 1 && w[0] == "none") return std::nullopt;
    if (w.size() != 2)
        throw BadText{"expected '<start> <direction>' or 'none', got '" + std::string(text) + "'"};
    // Start cells as (dx, dy) with y growing upward. Both maps are built once, on the first call.
    static const std::map<std::string, std::pair<int, int>, std::less<>> starts = {
        {"self", {0, 0}}, {"above", {0, 1}}, {"below", {0, -1}}, {"left", {-1, 0}}, {"right", {1, 0}}};
    static const std::map<std::string, Heading, std::less<>> headings = {
        {"up", Heading::Up}, {"down", Heading::Down}, {"left", Heading::Left}, {"right", Heading::Right}};
    RayTest ray;
    auto s = starts.find(w[0]);
    if (s == starts.end())
        throw BadText{"unknown start '" + w[0] + "' (expected self, above, below, left or right)"};
    ray.fromDx = s->second.first;
    ray.fromDy = s->second.second;
    const std::string_view framePrefix = "down-in-frame-of-";
    if (auto h = headings.find(w[1]); h != headings.end()) {
        ray.heading = h->second;
    } else if (w[1].starts_with(framePrefix)) {
        // What follows the prefix must be a cell name: "down-in-frame-of-rt3" leaves "rt3", and
        // the bare prefix leaves "", which is refused. Whether the section has that anchor is
        // checked later, in ReadRow, since this reader does not see the section.
        const std::string cell = w[1].substr(framePrefix.size());
        auto c = CellFromName(cell);
        if (!c) throw BadText{"unknown cell '" + cell + "' in direction '" + w[1] + "' (expected rt1 .. rt4)"};
        ray.heading = Heading::Down;
        ray.frameOf = *c;
    } else {
        throw BadText{"unknown direction '" + w[1] + "' (expected up, down, left, right or down-in-frame-of-rtN)"};
    }
    return ray;
}

// White space is dropped before matching, so "y <= 5" and "y<=5" give the same guard, YAtMost with
// value 5.
Guard ReadGuard(std::string_view text) {
    std::string t;
    for (char ch : text)
        if (!std::isspace(static_cast<unsigned char>(ch))) t += ch;
    // "y<=" before "y<": the longer operator must win.
    static const std::pair<std::string_view, GuardKind> forms[] = {{"x!=", GuardKind::XNot},
                                                                    {"y!=", GuardKind::YNot},
                                                                    {"y<=", GuardKind::YAtMost},
                                                                    {"y>=", GuardKind::YAtLeast},
                                                                    {"y<", GuardKind::YBelow}};
    for (const auto& [prefix, kind] : forms) {
        if (!std::string_view(t).starts_with(prefix)) continue;
        // If "y<" were tried first on "y<=5", the rest would be "=5", which is no number, and a
        // good guard would be refused.
        if (auto v = WholeNumber(std::string_view(t).substr(prefix.size()))) return {kind, *v};
        // The first operator that fits decides. A bad number after it ends the search and falls
        // through to the error.
        break;
    }
    throw BadText{"cannot read guard '" + std::string(text) + "' (expected x!=N, y!=N, y<N, y>=N or y<=N)"};
}

// Returns the step and whether "piece" followed it: "2" gives {2, false} and "2 piece" gives {2,
// true}. An empty text, "0", "-1" and "2 pieces" are refused.
std::pair<int, bool> ReadStep(std::string_view text) {
    const std::vector<std::string> w = Words(text);
    if (!w.empty() && w.size() <= 2 && (w.size() == 1 || w[1] == "piece")) {
        auto v = WholeNumber(w[0]);
        if (v && *v >= 1) return {*v, w.size() == 2};
    }
    throw BadText{"cannot read step '" + std::string(text) +
                  "' (expected a whole number of at least 1, optionally followed by 'piece', e.g. \"2 piece\")"};
}

bool IsStateLetter(std::string_view s) { return s.size() == 1 && s[0] >= 'a' && s[0] <= 'z'; }

// Reads one file; every failure becomes a TableError that names the file and the place.
class TableReader {
public:
    explicit TableReader(std::string fileName) : file_(std::move(fileName)) {}

    // Keeps the sections in file order. The document is only read, and the table holds copies of
    // what it needs.
    RotationTable Read(const json& doc) {
        if (!doc.is_object()) Fail("", "expected an object with the key 'sections'");
        Keys(doc, "", {"sections"});
        const json& secs = Member(doc, "", "sections");
        if (!secs.is_array()) Fail("sections", "expected a list of sections");
        if (secs.empty()) Fail("sections", "the table has no sections");
        RotationTable table;
        std::map<std::string, std::size_t> seen;
        for (std::size_t i = 0; i < secs.size(); ++i) {
            const std::string where = "sections[" + std::to_string(i) + "]";
            Section s = ReadSection(secs[i], where);
            // Find returns the first match, so a second section of the same name could not be
            // reached through it. When the name is taken, emplace leaves the old entry alone, and
            // it->second is the index of the earlier section for the message.
            if (auto [it, fresh] = seen.emplace(s.pieceName, i); !fresh)
                Fail(where + ".piece", "duplicate piece '" + s.pieceName + "' (also sections[" +
                                           std::to_string(it->second) + "])");
            table.sections.push_back(std::move(s));
        }
        return table;
    }

private:
    // An empty `where` stands for the top level and is left out: "block.json: missing key
    // 'sections'" against "block.json: sections: the table has no sections".
    [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
        throw TableError(file_ + ": " + (where.empty() ? "" : where + ": ") + what);
    }

    // Unknown keys are errors because optional keys are silently skipped when absent: a misspelt
    // "guards" would otherwise just drop the guards.
    void Keys(const json& obj, const std::string& where, std::initializer_list<std::string_view> allowed) const {
        for (const auto& [key, value] : obj.items()) {
            if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
                Fail(where, "unknown key '" + key + "'");
        }
    }

    // The reference points into the document and is valid as long as that is.
    const json& Member(const json& obj, const std::string& where, const std::string& key) const {
        auto it = obj.find(key);
        if (it == obj.end()) Fail(where, "missing key '" + key + "'");
        return *it;
    }

    std::string Text(const json& v, const std::string& where) const {
        if (!v.is_string()) Fail(where, "expected a string");
        return v.get<std::string>();
    }

    // The one place where a BadText gets its path. `text` lives until the reader returns, so the
    // readers may work on a view of it, but their results must not keep one. Fail does not return,
    // so the catch branch needs no value.
    template <class F>
    auto Parse(const json& v, const std::string& where, F read) const {
        const std::string text = Text(v, where);
        try {
            return read(text);
        } catch (const BadText& e) {
            Fail(where, e.what);
        }
    }

    // Serves both sections and rows. A missing key and an empty list both mean no guards, and a
    // bad entry is named by its index, as in "sections[0].rows[2].guards[1]".
    std::vector<Guard> Guards(const json& obj, const std::string& where) const {
        std::vector<Guard> out;
        auto it = obj.find("guards");
        if (it == obj.end()) return out;
        const std::string here = where + ".guards";
        if (!it->is_array()) Fail(here, "expected a list of guards such as [\"y<20\", \"x!=8\"]");
        for (std::size_t i = 0; i < it->size(); ++i)
            out.push_back(Parse((*it)[i], here + "[" + std::to_string(i) + "]", ReadGuard));
        return out;
    }

    // A missing key means false, but null, 0 or "true" in quotes is an error and not read as a
    // flag.
    bool Flag(const json& obj, const std::string& where, const std::string& key) const {
        auto it = obj.find(key);
        if (it == obj.end()) return false;
        if (!it->is_boolean()) Fail(where + "." + key, "expected true or false");
        return it->get<bool>();
    }

    // Fills the optional rt2 to rt4 of the section; { "rt2": [0, 1] } sets rt2 to (0, 1) and
    // leaves the others empty. An anchor left empty here may not be named by any row.
    void Anchors(const json& obj, const std::string& where, Section& s) const {
        auto it = obj.find("anchors");
        if (it == obj.end()) return;
        const std::string here = where + ".anchors";
        if (!it->is_object()) Fail(here, "expected an object such as { \"rt2\": [0, 1] }");
        for (const auto& [key, value] : it->items()) {
            std::optional<eng::Vec2>* slot = key == "rt2" ? &s.rt2 : key == "rt3" ? &s.rt3 : key == "rt4" ? &s.rt4 : nullptr;
            if (!slot) {
                Fail(here, "unknown anchor '" + key + "' (expected rt2, rt3 or rt4; rt1 is the origin of the layout)");
            }
            // The size is tested before the elements, since indexing a const JSON array past its
            // end is undefined. A number written as 1.0 is not an integer here and is refused.
            if (!value.is_array() || value.size() != 2 || !value[0].is_number_integer() ||
                !value[1].is_number_integer())
                Fail(here + "." + key, "expected [x, y] in whole cells relative to rt1");
            *slot = eng::Vec2(static_cast<float>(value[0].get<int>()), static_cast<float>(value[1].get<int>()));
        }
    }

    // rt1 is the origin of the layout, so it exists without being listed. The reference cell is
    // not an anchor.
    static bool HasAnchor(const Section& s, Cell c) {
        switch (c) {
            case Cell::Rt1: return true;
            case Cell::Rt2: return s.rt2.has_value();
            case Cell::Rt3: return s.rt3.has_value();
            case Cell::Rt4: return s.rt4.has_value();
            case Cell::Ref: return false;
        }
        return false;
    }

    void NeedAnchor(const Section& s, Cell c, const std::string& where) const {
        if (!HasAnchor(s, c))
            Fail(where, "names " + std::string(CellName(c)) + ", but the section's anchors have no " +
                            std::string(CellName(c)));
    }

    // x, y and z may come from different cells, so each is checked: "(x of rt3, y of rt2)" needs
    // both rt3 and rt2.
    void NeedAnchors(const Section& s, const Place& p, const std::string& where) const {
        NeedAnchor(s, p.xFrom, where);
        NeedAnchor(s, p.yFrom, where);
        NeedAnchor(s, p.zFrom, where);
    }

    // `s` must already hold its anchors, because the places and the ray are checked against them
    // as they are read. Whether `next` names a real row cannot be told yet; ReadSection does that
    // once all rows are in.
    Row ReadRow(const json& r, const std::string& where, const Section& s, bool validPerRow) const {
        if (!r.is_object()) Fail(where, "expected a row object");
        Keys(r, where, {"state", "at", "guards", "ray", "to", "next", "step", "logWhenBlocked", "holdAtWhenTop"});
        Row row;
        row.state = Text(Member(r, where, "state"), where + ".state");
        if (!IsStateLetter(row.state)) Fail(where + ".state", "expected one lowercase letter, got '" + row.state + "'");
        auto readPlace = [](const std::string& t) { return PlaceReader(t).Read(); };
        row.at = Parse(Member(r, where, "at"), where + ".at", readPlace);
        NeedAnchors(s, row.at, where + ".at");
        row.guards = Guards(r, where);
        // Not a key of the row: it is copied from the section's "valid" setting.
        row.requireValid = validPerRow;
        row.ray = Parse(Member(r, where, "ray"), where + ".ray", ReadRay);
        // A ray in the frame of a cell takes its turn from that cell, so the section must have it.
        if (row.ray && row.ray->frameOf) NeedAnchor(s, *row.ray->frameOf, where + ".ray");
        row.destination = Parse(Member(r, where, "to"), where + ".to", readPlace);
        NeedAnchors(s, row.destination, where + ".to");
        row.next = Text(Member(r, where, "next"), where + ".next");
        if (!IsStateLetter(row.next)) Fail(where + ".next", "expected one lowercase letter, got '" + row.next + "'");
        std::tie(row.step, row.pieceStep) = Parse(Member(r, where, "step"), where + ".step", ReadStep);
        row.logWhenBlocked = Flag(r, where, "logWhenBlocked");
        row.holdAtWhenTop = Flag(r, where, "holdAtWhenTop");
        if (row.logWhenBlocked && !row.ray) Fail(where + ".logWhenBlocked", "the row has no ray to report on");
        return row;
    }

    Section ReadSection(const json& j, const std::string& where) const {
        if (!j.is_object()) Fail(where, "expected a section object");
        Keys(j, where, {"piece", "guards", "valid", "anchors", "rows"});
        Section s;
        s.pieceName = Text(Member(j, where, "piece"), where + ".piece");
        if (s.pieceName.empty()) Fail(where + ".piece", "the piece name is empty");
        s.guards = Guards(j, where);
        // The key is required, so a section has to state its choice. "section" sets the flag on
        // the section, "row" sets it on each of its rows and "none" on neither, so the two levels
        // are not both set.
        const std::string valid = Text(Member(j, where, "valid"), where + ".valid");
        if (valid != "section" && valid != "row" && valid != "none")
            Fail(where + ".valid", "unknown value '" + valid + "' (expected section, row or none)");
        s.requireValid = valid == "section";
        // Must come before the rows: with the anchors still empty, ReadRow would refuse any
        // mention of rt2, rt3 or rt4.
        Anchors(j, where, s);

        const json& rows = Member(j, where, "rows");
        if (!rows.is_array()) Fail(where + ".rows", "expected a list of rows");
        if (rows.empty()) Fail(where + ".rows", "a section needs at least one row");
        // Maps each state letter to its row's index. Letters must be unique within a section, or
        // `next` would not lead to one definite row.
        std::map<std::string, std::size_t> byState;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::string here = where + ".rows[" + std::to_string(i) + "]";
            Row row = ReadRow(rows[i], here, s, valid == "row");
            if (auto [it, fresh] = byState.emplace(row.state, i); !fresh)
                Fail(here + ".state", "duplicate state '" + row.state + "' (also rows[" + std::to_string(it->second) + "])");
            s.rows.push_back(std::move(row));
        }
        // A row's destination is by definition where the next state stands; a mismatch is a typo
        // that would make the walk jump.
        for (std::size_t i = 0; i < s.rows.size(); ++i) {
            const Row& row = s.rows[i];
            const std::string here = where + ".rows[" + std::to_string(i) + "]";
            // Looked up in a second pass because `next` may name a row further down. Rows are
            // stored in file order, so the same index serves s.rows and the JSON list, from which
            // the messages take the file's own wording.
            auto next = byState.find(row.next);
            if (next == byState.end())
                Fail(here + ".next", "no row of this section has state '" + row.next + "'");
            const json& nextRow = rows[next->second];
            // Compares the parsed places, not their text: "left of rt2" equals "(x of rt2 - 1, y
            // of rt2)". Places built on different anchors differ even where they meet on one cell:
            // with rt2 at (1, 1), "above rt1" and "left of rt2" are both (0, 1), yet the row is
            // refused.
            if (!(s.rows[next->second].at == row.destination))
                Fail(here + ".to", "'" + rows[i]["to"].get<std::string>() + "' is not where state '" + row.next +
                                       "' stands ('" + nextRow["at"].get<std::string>() + "')");
        }
        return s;
    }

    std::string file_;
};

}  // namespace

// `fileName` is used for messages alone; no file is opened. A TableError is not a JSON exception,
// so it passes the handler unchanged.
RotationTable ParseRotationTable(const nlohmann::json& doc, const std::string& fileName) {
    try {
        return TableReader(fileName).Read(doc);
    } catch (const nlohmann::json::exception& e) {
        // Every access is type-checked first; this only keeps a missed case from escaping raw.
        throw TableError(fileName + ": " + e.what());
    }
}

RotationTable LoadRotationTableFile(const std::filesystem::path& file) {
    // Messages carry the bare file name, without its directory.
    const std::string name = file.filename().string();
    std::string text;
    try {
        text = eng::ReadFileText(file, {kMaxTableFileBytes}, name);
    } catch (const eng::DataError& e) {
        throw TableError(e.what());
    }
    json doc;
    try {
        // parse_error derives from json::exception, so its handler has to stand first or the
        // general one would take both.
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        // Drop the library's "[json.exception.parse_error.101] " prefix; the rest names line and column.
        if (auto close = what.find("] "); what.starts_with("[json.exception") && close != std::string::npos)
            what = what.substr(close + 2);
        throw TableError(name + ": " + what);
    } catch (const json::exception& e) {
        // A number beyond a double's range ("1e999") is refused as out_of_range, not parse_error.
        std::string what = e.what();
        if (auto close = what.find("] "); close != std::string::npos) what = what.substr(close + 2);
        throw TableError(name + ": " + what);
    }
    // Outside the try blocks, so errors about the content reach the caller as they were thrown.
    return ParseRotationTable(doc, name);
}

}  // namespace game::rotation
