#pragma once
// Sets a world up for a run: its types, data folder, input map, store and device, and checks every
// scene file once so that a bad data file stops start-up with one clear message.
#include <filesystem>
#include <memory>
#include <string>

#include "app/TempStoreFolder.h"
#include "engine/core/World.h"
#include "platform/headless/CommandLine.h"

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

// Throws eng::DataError for a bad data file (message: file, place, what is wrong).
// `defaultStoreDir` is used when the options name none; empty means a new temporary folder.
std::unique_ptr<Host> MakeHost(const headless::Options& options, const char* argv0, const std::filesystem::path& defaultStoreDir);

// Loads the first scene (the options' scene or "Menu"). Throws eng::DataError.
void LoadFirstScene(Host& host, const headless::Options& options);

}  // namespace app
