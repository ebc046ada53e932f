// Rotation tables: any bytes, read as a table file, either load or end in one TableError naming the
// file; no other exception may escape to the game's start-up. The parsed document also goes to
// ParseRotationTable directly, which must hold to the same rule.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "fuzz/ScratchAssets.h"
#include "game/rotation/RotationTable.h"

namespace {

void CheckTable(const game::rotation::RotationTable& table) {
    // Duplicate piece names are refused, so every section is the one its name finds.
    for (const auto& section : table.sections)
        if (table.Find(section.pieceName) != &section) {
            std::fprintf(stderr, "fuzz: section '%s' is shadowed by an earlier one\n", section.pieceName.c_str());
            std::abort();
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ScratchAssets assets;
    try {
        CheckTable(game::rotation::LoadRotationTableFile(assets.Write("fuzz/table.json", data, size)));
    } catch (const game::rotation::TableError&) {
    }
    const nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return 0;
    try {
        CheckTable(game::rotation::ParseRotationTable(doc, "fuzz.json"));
    } catch (const game::rotation::TableError&) {
    }
    return 0;
}
