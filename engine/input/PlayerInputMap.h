#pragma once
// The player's own copy of the input map, kept in the data folder beside the store. The shipped
// map stays the default: the copy is laid over it at start-up, and a copy that cannot be used is
// reported and left where it is, untouched, while the game plays with the shipped keys.
#include <filesystem>
#include <string>

#include "engine/input/Input.h"

namespace eng {

inline constexpr const char* kPlayerInputMapName = "input.json";

struct PlayerMapChoice {
    InputMap map;
    std::string problem;  // empty, or why the copy was not used (file: place: what is wrong)
};

// No copy at `file` gives the shipped map and no problem.
PlayerMapChoice ChoosePlayerInputMap(const InputMap& shipped, const std::filesystem::path& file);

// Writes `map` to `file` atomically; false and `failure` when it could not.
bool SavePlayerInputMap(const InputMap& map, const std::filesystem::path& file, std::string& failure);

}  // namespace eng
