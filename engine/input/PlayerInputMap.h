#pragma once
// The player's own copy of the input map, kept in the data folder beside the store. The shipped
// map stays the default: the copy is laid over it at start-up, and a copy that cannot be used is
// reported and left where it is, untouched, while the game plays with the shipped keys.
#include <filesystem>
#include <optional>
#include <string>

#include "engine/input/Input.h"

namespace eng {

inline constexpr const char* kPlayerInputMapName = "input.json";

struct PlayerMapChoice {
    InputMap map;
    std::string problem;  // empty, or why the copy was not used (file: place: what is wrong)
};

// No copy at `file` gives the shipped map and no problem. A link is read where it points; a loop of
// links, or a link to nothing yet, is told as the problem. Temporaries left by killed saves go.
PlayerMapChoice ChoosePlayerInputMap(const InputMap& shipped, const std::filesystem::path& file);

// Saves the player's change from `before` to `now` in `file` (through a link, which stays), under
// the file's lock and merged per button with what another copy of the game saved meanwhile: the
// buttons and axes this change touched take `now`'s keys, every other keeps the file's. Returns the
// merged map to play with, laid over `shipped`; nullopt and `failure` when nothing was saved.
std::optional<InputMap> SavePlayerInputMap(const InputMap& shipped, const InputMap& before, const InputMap& now,
                                           const std::filesystem::path& file, std::string& failure);

}  // namespace eng
