#pragma once
// The application's services in a browser page (web addresses open in a new tab: see
// SystemBrowserPage.cpp). The data folder is an IndexedDB-backed folder (the page mounts and fills it before
// main(), see web/pre.js) to which every flush of the preference store is copied; the page being hidden or
// closed (a phone's "background") pauses the game, which saves, and flushes the store.
namespace tessaro {
class World;
}

namespace tessaro::browser {

void InstallBrowserApp(World& world);

// Copies the data folder's changed files to IndexedDB. It returns at once; a copy asked for while
// one is under way follows it.
void SyncStorage();

}  // namespace tessaro::browser
