#pragma once
// Where the window keeps its store: the user's data folder, as SDL's preference path names it
// ($XDG_DATA_HOME/cellfall/cellfall, else $HOME/.local/share/cellfall/cellfall), made when missing.
// When there is none to be had the run keeps its store in a temporary folder that goes at exit,
// and the player is told so, with where it was looked for.
#include <filesystem>
#include <string>

#include "engine/core/World.h"

namespace app {

struct UserStoreFolder {
    std::filesystem::path folder;  // empty: none could be made (the run uses a temporary folder)
    std::string problem;           // why the scores will not be kept, and where; empty when they will
};

// `xdgDataHome` and `home` are the environment's values (null when unset).
UserStoreFolder ChooseUserStoreFolder(const char* xdgDataHome, const char* home);

// Once the store is open: says on standard error and in the log (the menu shows it too) when this
// run's scores will not be kept, for the folder's `problem` or the store's own reason.
void TellWhenScoresAreNotKept(eng::World& world, const std::string& problem);

}  // namespace app
