#pragma once
// Keeps the store folder (an IndexedDB-backed folder the page mounts before the game starts) saved
// in the browser: after every frame in which the store wrote its file, the analytics service
// added a line beside it or another file there was written (the scores), the folder is written
// back to IndexedDB. So a reload or a killed tab keeps the best score, the switches and the
// scores, as the files in the user's folder do on the desktop.
#include <cstddef>

namespace eng {
class World;
}

namespace web {

class StoreSync {
public:
    // After a frame: saves the folder if anything in it changed since the last save.
    // `otherWrites` counts the writes of files the program keeps there besides the store's.
    void AfterFrame(eng::World& world, std::size_t otherWrites = 0);
    // Saves now (the page is being hidden or the game stopped).
    static void SaveNow();

private:
    std::size_t storeWrites_ = 0;
    std::size_t analyticsLines_ = 0;
    std::size_t otherWrites_ = 0;
};

}  // namespace web
