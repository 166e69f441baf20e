#include "platform/browser/BrowserApp.hpp"

#include <emscripten/emscripten.h>

#include <string>

#include "platform/World.hpp"

namespace tessaro::browser {

namespace {

// clang-format off
EM_JS(void, StartSync, (), {
    if (Module.tessaroSyncStorage) Module.tessaroSyncStorage();
});
// clang-format on

void PageHidden(bool hidden) {
    if (!World::Exists()) return;
    World& world = World::Get();
    if (hidden) world.input.ReleaseAll();
    world.NotifyPause(hidden);
    // Settings changed outside a game are kept too; the flush copies the file to IndexedDB.
    if (hidden) world.prefs().Flush();
}

}  // namespace

void SyncStorage() {
    StartSync();
}

void InstallBrowserApp(World& world) {
    world.prefs().SetFlushListener([] { SyncStorage(); });
}

}  // namespace tessaro::browser

extern "C" {

// The page's visibilitychange and pagehide events (web/pre.js).
EMSCRIPTEN_KEEPALIVE void tessaro_page_hidden(int hidden) {
    tessaro::browser::PageHidden(hidden != 0);
}

}  // extern "C"
