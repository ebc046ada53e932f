#include "platform/web/StoreSync.h"

#include <emscripten.h>

#include "engine/analytics/Analytics.h"
#include "engine/core/World.h"

namespace web {
namespace {

// The store whose values a save merges: the page's save calls back in between frames.
eng::World* g_world = nullptr;

EM_JS(void, AskForSave, (), {
    if (Module.cellfallSaveStore) Module.cellfallSaveStore();
});

}  // namespace

void StoreSync::Attach(eng::World* world) {
    g_world = world;
    if (world) world->store().HoldWrites(true);
}

void StoreSync::AfterFrame(eng::World& world, std::size_t otherWrites) {
    const eng::Analytics* analytics = world.Service<eng::Analytics>();
    const std::size_t lines = analytics ? analytics->Sent().size() : 0;
    if (!world.store().Dirty() && lines == analyticsLines_ && otherWrites == otherWrites_) return;
    otherWrites_ = otherWrites;
    analyticsLines_ = lines;
    SaveNow();
}

void StoreSync::SaveNow() { AskForSave(); }

}  // namespace web

extern "C" {

// Called by a save with the shared copy of the store file in the folder: merges with it and
// writes the merged values there. Returns 0 when the store could not be written.
EMSCRIPTEN_KEEPALIVE int cellfall_store_merge() {
    if (!web::g_world) return 1;
    return web::g_world->store().SyncWithFile() ? 1 : 0;
}

}  // extern "C"
