#pragma once
// Keeps the store folder (an IndexedDB-backed folder the page mounts before the game starts) saved
// in the browser: after every frame in which the store wrote its file or the analytics service
// added a line beside it or the scores were written, the folder is written back to IndexedDB. So a reload or a killed tab
// keeps the best score and the switches, as the file in the user's folder does on the desktop.
#include <cstddef>

namespace eng {
class World;
}

namespace web {

class StoreSync {
public:
    // After a frame: saves the folder if anything in it changed since the last save.
    void AfterFrame(eng::World& world);
    // Saves now (the page is being hidden or the game stopped).
    static void SaveNow();

private:
    std::size_t storeWrites_ = 0;
    std::size_t analyticsLines_ = 0;
    std::size_t fileWrites_ = 0;  // the scores beside the store
};

}  // namespace web
