#pragma once
// Sets a world up for a run: its types, data folder, input map, store and device, and checks every
// scene file once so that a bad data file stops start-up with one clear message.
#include <filesystem>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/TempStoreFolder.h"
#include "engine/core/World.h"

namespace app {

struct Host {
    eng::TypeRegistry types;
    std::unique_ptr<eng::World> world;
    std::filesystem::path assets;
    std::filesystem::path storeDir;
    std::unique_ptr<TempStoreFolder> tempStore;  // a folder made for this run, removed with it
    ~Host();
};

// Finds the assets folder: --assets, then $CELLFALL_ASSETS, then next to the program or its
// installed share folder, then the source tree it was built from.
std::filesystem::path FindAssets(const std::string& option, const char* argv0);

// When every scene file is checked: at start-up, or later by the caller (CheckAllScenes), for a
// page whose first picture should not wait for scenes it does not show yet.
enum class SceneCheck { AtStart, Later };

// Throws eng::DataError for a bad data file (message: file, place, what is wrong).
// `defaultStoreDir` is used when the options name none; empty means a new temporary folder.
std::unique_ptr<Host> MakeHost(const headless::Options& options, const char* argv0, const std::filesystem::path& defaultStoreDir,
                               SceneCheck check = SceneCheck::AtStart);

// Builds every scene once in a scratch world, so that a bad file stops the run with one clear
// message (eng::DataError) before a game could reach it.
void CheckAllScenes(const Host& host);

// Today on the player's calendar, YYYY-MM-DD.
std::string LocalDate();

// Loads the first scene (the options' scene or "Menu"). Throws eng::DataError.
void LoadFirstScene(Host& host, const headless::Options& options);

}  // namespace app
