#include "platform/web/StoreSync.h"

#include <emscripten.h>

#include "engine/analytics/Analytics.h"
#include "engine/core/World.h"

namespace web {
namespace {

// One save at a time; a save asked for during one runs again when it ends, so the last
// change always reaches IndexedDB. Module.cellfallSaves counts the saves that finished.
EM_JS(void, SaveStoreFolder, (), {
    // Until the saved data has been read in (mount_store.js), the folder holds none of it, and
    // writing it back would drop what was saved.
    if (!Module.cellfallStoreRead) return;
    if (Module.cellfallSaving) {
        Module.cellfallSaveAgain = true;
        return;
    }
    Module.cellfallSaving = true;
    var done = function(err) {
        if (err) console.warn('cellfall: the store could not be saved in this browser: ' + err);
        if (Module.cellfallSaveAgain) {
            Module.cellfallSaveAgain = false;
            FS.syncfs(false, done);
            return;
        }
        Module.cellfallSaving = false;
        Module.cellfallSaves = (Module.cellfallSaves || 0) + 1;
    };
    FS.syncfs(false, done);
});

}  // namespace

void StoreSync::AfterFrame(eng::World& world, std::size_t otherWrites) {
    const std::size_t writes = world.store().WriteCount();
    const eng::Analytics* analytics = world.Service<eng::Analytics>();
    const std::size_t lines = analytics ? analytics->Sent().size() : 0;
    if (writes == storeWrites_ && lines == analyticsLines_ && otherWrites == otherWrites_) return;
    storeWrites_ = writes;
    otherWrites_ = otherWrites;
    analyticsLines_ = lines;
    SaveNow();
}

void StoreSync::SaveNow() { SaveStoreFolder(); }

}  // namespace web
