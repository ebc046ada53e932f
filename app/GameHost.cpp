#include "app/GameHost.h"

#include <cstdlib>
#include <ctime>
#include <iostream>
#include <unistd.h>

#include "engine/core/SceneLoader.h"
#include "engine/input/PlayerInputMap.h"
#include "game/GameHooks.h"

#ifndef CELLFALL_SOURCE_ASSETS_DIR
#define CELLFALL_SOURCE_ASSETS_DIR ""
#endif

namespace app {

Host::~Host() {
    // Shutdown needs a living world, so it comes first; the temporary folder goes last because the
    // world's store may have been opened in it. The world is null when MakeHost threw before
    // creating it.
    if (world) game::Shutdown(*world);
    world.reset();
    tempStore.reset();
}

std::filesystem::path FindAssets(const std::string& option, const char* argv0) {
    auto ok = [](const std::filesystem::path& p) {
        std::error_code ec;
        return !p.empty() && std::filesystem::is_regular_file(p / "scenes" / "Menu.json", ec);
    };
    // A folder named by option or environment is returned untested, so a mistyped one ends in
    // MakeHost's error rather than in another copy being used.
    if (!option.empty()) return option;
    if (const char* env = std::getenv("CELLFALL_ASSETS"); env && *env) return env;
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec && argv0) exe = std::filesystem::absolute(argv0, ec);
    const auto dir = exe.parent_path();
    // For /opt/bin/cellfall this tries /opt/bin/assets, then /opt/share/cellfall/assets, and takes
    // the first that holds scenes/Menu.json.
    for (const auto& p : {dir / "assets", dir / ".." / "share" / "cellfall" / "assets"})
        if (ok(p)) return std::filesystem::weakly_canonical(p, ec);
    return CELLFALL_SOURCE_ASSETS_DIR;
}

namespace {

// The player's key bindings, if a usable copy is in the data folder; a bad one costs one line (in
// the log and on standard error) and the shipped keys, never the file.
void UsePlayerInputMap(eng::World& w, const std::filesystem::path& dataFolder) {
    const std::filesystem::path file = w.store().FilePath().empty() ? std::filesystem::path() : dataFolder / eng::kPlayerInputMapName;
    w.input().SetUserMapFile(file);
    eng::PlayerMapChoice choice = eng::ChoosePlayerInputMap(w.input().shippedMap(), file);
    if (!choice.problem.empty()) {
        const std::string line = "input map: " + choice.problem + "; playing with the shipped keys";
        w.log().Write(line);
        std::cerr << "cellfall: " << line << '\n';
    }
    w.input().SetMap(std::move(choice.map));
}

}  // namespace

void CheckAllScenes(const Host& host) {
    // A separate world with a store in memory keeps whatever the scenes do while being built out
    // of the real world and the player's data.
    eng::World scratch(host.types);
    scratch.assets().SetRoot(host.assets);
    scratch.SetSceneFolder(host.assets / "scenes");
    scratch.store().OpenInMemory();
    for (const auto& entry : std::filesystem::directory_iterator(host.assets / "scenes")) {
        if (entry.path().extension() != ".json") continue;
        eng::SceneLoader loader(scratch);
        loader.Parse(entry.path());
        loader.Build(false);
        // Loops over a copy, since Destroy may change the world's own list.
        for (eng::Entity* e : std::vector<eng::Entity*>(scratch.entities()))
            if (e->alive() && !e->parent()) scratch.Destroy(e);
    }
}

std::string LocalDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[16] = "2000-01-01";
    if (localtime_r(&now, &local)) std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

std::unique_ptr<Host> MakeHost(const headless::Options& options, const char* argv0, const std::filesystem::path& defaultStoreDir,
                               SceneCheck check) {
    auto host = std::make_unique<Host>();
    host->assets = FindAssets(options.assetsDir, argv0);
    std::error_code ec;
    if (!std::filesystem::is_directory(host->assets, ec))
        throw eng::DataError(host->assets.string() + ": the assets folder does not exist (use --assets DIR)");
    game::RegisterTypes(host->types);
    host->world = std::make_unique<eng::World>(host->types);
    eng::World& w = *host->world;
    w.assets().SetRoot(host->assets);
    w.SetSceneFolder(host->assets / "scenes");
    w.layout().SetScreen(options.screenWidth, options.screenHeight);
    w.random().Seed(options.seed);
    // A bad shipped map stops start-up; the player's copy is looked at once the data folder is known.
    w.input().SetShippedMap(eng::InputMap::Load(host->assets / "input.json"));
    w.input().SetMap(w.input().shippedMap());

    // A bad file stops start-up here and never half-way through a game.
    if (check == SceneCheck::AtStart) CheckAllScenes(*host);

    if (!options.storeDir.empty()) {
        host->storeDir = options.storeDir;
    } else if (!defaultStoreDir.empty()) {
        host->storeDir = defaultStoreDir;
    } else {
        host->tempStore = std::make_unique<TempStoreFolder>();
        host->storeDir = host->tempStore->path();
    }
    if (!w.store().Open(host->storeDir, w.log())) w.store().OpenInMemory();
    UsePlayerInputMap(w, host->storeDir);
    for (const auto& [k, v] : options.setStore) w.store().Set(k, v);
    if (options.offline) w.device().SetNetworkOverride(eng::Reachability::NotReachable);
    game::SetAdDelay(w, options.adDelay);
    if (options.fullCellSteps) game::UseFullCellSteps(w);
    game::Prepare(w);
    // Scores are dated by the player's calendar; a headless run keeps the fixed day, so that it
    // repeats exactly; --date fixes the day for either (a window's recording replays with it).
    if (!options.date.empty()) game::SetCalendar(w, [day = options.date] { return day; });
    else if (!options.headless) game::SetCalendar(w, LocalDate);
    return host;
}

void LoadFirstScene(Host& host, const headless::Options& options) {
    const std::string scene = options.scene.empty() ? "Menu" : options.scene;
    if (!host.world->SceneExists(scene)) throw eng::DataError("scene '" + scene + "' does not exist in " + host.world->sceneFolder().string());
    host.world->LoadSceneNow(scene);
}

}  // namespace app
