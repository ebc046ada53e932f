/*
 * Loads the player's key bindings over the shipped ones and saves them again. Loading checks the
 * file's kind and size before parsing, and each refusal returns the shipped map with a reason, so
 * the caller has a usable map either way.
 */
#include "engine/input/PlayerInputMap.h"

#include "engine/core/TypeRegistry.h"
#include "engine/store/StoreFile.h"

namespace eng {
namespace {
// A key map is a few hundred bytes; anything this large is not one, and is not read whole.
constexpr std::uintmax_t kMaxMapBytes = 256 * 1024;
}  // namespace

PlayerMapChoice ChoosePlayerInputMap(const InputMap& shipped, const std::filesystem::path& file) {
    // The error_code overloads keep file system errors from being thrown.
    std::error_code ec;
    if (file.empty() || !std::filesystem::exists(file, ec)) return {shipped, {}};
    if (!std::filesystem::is_regular_file(file, ec)) return {shipped, file.string() + ": not a file"};
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return {shipped, file.string() + ": cannot be read: " + ec.message()};
    if (size > kMaxMapBytes) return {shipped, file.string() + ": too large for an input map (" + std::to_string(size) + " bytes)"};
    try {
        // Parse errors arrive as DataError with the file and place already in the text, so it
        // becomes the problem unchanged.
        return {InputMap::Overlay(shipped, InputMap::Load(file)), {}};
    } catch (const DataError& e) {
        return {shipped, e.what()};
    }
}

bool SavePlayerInputMap(const InputMap& map, const std::filesystem::path& file, std::string& failure) {
    if (file.empty()) {
        failure = "there is no data folder to keep it in";
        return false;
    }
    return storefile::Replace(file, map.Serialize(), failure);
}

}  // namespace eng
