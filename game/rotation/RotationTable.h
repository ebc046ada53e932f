#pragma once
// The cell-wise rotation tables: which place the reference cell of each kind of piece moves to
// next, under which guards. The tables are data (assets/rotation/*.json, described in
// docs/rotation-tables.md) so that a designer can change a walk without touching code.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Math.h"

namespace game::rotation {

// The reference cell and the piece's anchor cells.
enum class Cell { Ref, Rt1, Rt2, Rt3, Rt4 };
enum class Heading { Up, Down, Left, Right };
enum class GuardKind { XNot, YNot, YBelow /* y < v */, YAtLeast /* y >= v */, YAtMost /* y <= v */ };

// "ref", "rt1" .. "rt4": the names the data files and log lines use.
std::string_view CellName(Cell c);

// A bound on the piece's pivot. Pivots stand on whole cells, so the comparison is exact.
struct Guard {
    GuardKind kind;
    int value;
    bool operator==(const Guard&) const = default;
};

// A place next to anchors: x from one cell plus dx, y from one cell plus dy, z from one cell.
struct Place {
    Cell xFrom = Cell::Rt1;
    int dx = 0;
    Cell yFrom = Cell::Rt1;
    int dy = 0;
    Cell zFrom = Cell::Rt1;
    bool operator==(const Place&) const = default;
};

struct RayTest {
    int fromDx = 0, fromDy = 0;  // start cell as an offset from the reference cell
    Heading heading = Heading::Down;
    std::optional<Cell> frameOf;  // "down in the frame of rtN": (0,-1) turned by that cell's world z rotation
};

struct Row {
    std::string state;             // "a".."i"
    Place at;                      // where the reference cell stands in this state
    std::vector<Guard> guards;     // extra guards on the pivot
    bool requireValid = false;     // validity tested in this row (sections where it is tested per row)
    std::optional<RayTest> ray;    // none: no ray
    bool logWhenBlocked = false;   // reduced ShapeJ row a: three log lines when the ray hits
    bool holdAtWhenTop = false;    // reduced ShapeJ rows b..h: while the piece's top flag is set
    Place destination;
    std::string next;
    int step = 0;
    bool pieceStep = false;        // also written to the piece's step number
};

struct Section {
    std::string pieceName;         // e.g. "ShapeL(Clone)"
    std::vector<Guard> guards;
    bool requireValid = false;
    std::vector<Row> rows;         // in the order they are tried
    // Layout the rows expect, relative to rt1 (documentation and tests): rt2..rt4, absent if unused.
    std::optional<eng::Vec2> rt2, rt3, rt4;
};

struct RotationTable {
    std::vector<Section> sections;
    // The first section of that exact name, or nullptr.
    const Section* Find(std::string_view pieceName) const;
};

// Every message names the file and the place in it, e.g.
// "block.json: sections[3].rows[2].ray: unknown direction 'upp'".
struct TableError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

RotationTable ParseRotationTable(const nlohmann::json& doc, const std::string& fileName);  // throws TableError
// A table file is read whole; a larger one than this is refused.
inline constexpr std::size_t kMaxTableFileBytes = 4u << 20;
RotationTable LoadRotationTableFile(const std::filesystem::path& file);                    // throws TableError

}  // namespace game::rotation
