#pragma once
// Keeps the store folder (an IndexedDB-backed folder the page mounts before the game starts) saved
// in the browser, so a reload or a killed tab keeps the best score and the switches, as the file
// in the user's folder does on the desktop. Other tabs and the installed app share that
// IndexedDB, so the store's own file is written only inside a save (save_store.js): under the
// page's lock on the store, the shared copy is read into the folder, the store merges with it as
// the desktop's store merges with a file another process wrote (the best the larger, any other
// key the last change), and what changed goes back. After every frame in which the store has
// values to write or the analytics service added a line beside it, a save is asked for.
#include <cstddef>

namespace eng {
class World;
}

namespace web {

class StoreSync {
public:
    // The world whose store a save merges (and whose writes are held for saves), once set up.
    static void Attach(eng::World* world);
    // After a frame: asks for a save if anything is waiting to be saved. `otherWrites` counts
    // the changes of the folder's other files (the game in play's record, the scores).
    void AfterFrame(eng::World& world, std::size_t otherWrites = 0);
    // Asks for a save now (the page is being hidden or the game stopped).
    static void SaveNow();

private:
    std::size_t analyticsLines_ = 0;
    std::size_t otherWrites_ = 0;
};

}  // namespace web
