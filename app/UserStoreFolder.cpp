#include "app/UserStoreFolder.h"

#include <unistd.h>

#include <iostream>

namespace app {
namespace fs = std::filesystem;

UserStoreFolder ChooseUserStoreFolder(const char* xdgDataHome, const char* home) {
    UserStoreFolder choice;
    fs::path base;
    // A relative XDG_DATA_HOME is invalid and ignored, as the XDG base-directory rules say.
    if (xdgDataHome && *xdgDataHome && fs::path(xdgDataHome).is_absolute()) base = xdgDataHome;
    else if (home && *home) base = fs::path(home) / ".local" / "share";
    if (base.empty()) {
        choice.problem = "no data folder, as neither HOME nor XDG_DATA_HOME is set";
        return choice;
    }
    const fs::path folder = base / "cellfall" / "cellfall";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!ec && !fs::is_directory(folder, ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
    if (ec) {
        choice.problem = "cannot make the data folder " + folder.string() + ": " + ec.message();
        return choice;
    }
    // Still used: a store already there is read, so the best so far shows.
    choice.folder = folder;
    if (::access(folder.c_str(), W_OK | X_OK) != 0) choice.problem = "the data folder " + folder.string() + " is not writable";
    return choice;
}

void TellWhenScoresAreNotKept(eng::World& world, const std::string& problem) {
    eng::Store& store = world.store();
    if (store.NotKept().empty() && !problem.empty()) {
        store.SetNotKept(problem);
        world.log().Write("desktop: scores will not be kept: " + problem);
    }
    // The store has logged its own reason already.
    if (!store.NotKept().empty()) std::cerr << "cellfall: scores will not be kept: " << store.NotKept() << '\n';
    // A write that fails later, in play, is told the same way (and on the menu's notice line).
    store.OnWriteFailure([](const std::string& line) { std::cerr << "cellfall: " << line << '\n'; });
}

}  // namespace app
