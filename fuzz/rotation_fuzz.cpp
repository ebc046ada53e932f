// Rotation tables: any bytes either load as a table or end in one TableError naming the file; no
// other exception may escape to the game's start-up.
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
    const nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        // Not a JSON document: only the file loader's own error handling is left to test, and it
        // is slow (a file per run), so valid documents skip it.
        try {
            CheckTable(game::rotation::LoadRotationTableFile(assets.Write("fuzz/table.json", data, size)));
        } catch (const game::rotation::TableError&) {
        }
        return 0;
    }
    try {
        CheckTable(game::rotation::ParseRotationTable(doc, "fuzz.json"));
    } catch (const game::rotation::TableError&) {
    }
    return 0;
}
