// The scores file: any bytes either parse or are refused with a message; what parses holds at
// most the table's games, best first, and serializes to a file that parses to the same and
// serializes to itself.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/frontend/ScoreBook.h"

namespace {

[[noreturn]] void Finding(const std::string& what) {
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto parsed = game::ScoreBook::Parse(text, &error);
    if (!parsed) {
        if (error.empty()) Finding("refused without a message");
        return 0;
    }
    const auto& games = parsed->entries;
    if (games.size() > game::ScoreBook::kMaxEntries) Finding("accepted more games than the table holds");
    for (std::size_t i = 1; i < games.size(); ++i)
        if (games[i].score > games[i - 1].score) Finding("accepted games out of order");
    const std::string file = game::ScoreBook::Serialize(*parsed);
    std::string again;
    const auto reread = game::ScoreBook::Parse(file, &again);
    if (!reread) Finding("serialized scores are refused: " + again + "\n" + file);
    if (*reread != *parsed) Finding("serialized scores read back differently:\n" + file);
    if (game::ScoreBook::Serialize(*reread) != file) Finding("serializing is not stable:\n" + file);
    return 0;
}
