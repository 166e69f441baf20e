// Runs inside tessaro.js before the game starts. The page (index.html) has made `Module` with the
// canvas, the arguments and the log sinks.
//
// The data folder /data is an IndexedDB-backed folder: filled from the browser's storage before
// main() runs, and copied back after each flush of the preference store (BrowserApp.cpp asks for
// it through Module.tessaroSyncStorage). The page being hidden or closed is told to the game.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir("/data");
  FS.mount(IDBFS, {}, "/data");
  addRunDependency("tessaro-storage");
  FS.syncfs(true, function (err) {
    if (err) console.warn("[warning] Could not read the saved games from the browser's storage: " + err);
    removeRunDependency("tessaro-storage");
  });
});

(function () {
  var syncing = false;
  var again = false;
  var waiters = [];
  Module.tessaroSyncStorage = function () {
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn("[warning] Could not write the saved games to the browser's storage: " + err);
      if (again) {
        again = false;
        Module.tessaroSyncStorage();
        return;
      }
      var done = waiters;
      waiters = [];
      done.forEach(function (resolve) { resolve(); });
    });
  };
  // Resolves once every copy asked for so far has reached the browser's storage.
  Module.tessaroStorageSettled = function () {
    if (!syncing && !again) return Promise.resolve();
    return new Promise(function (resolve) { waiters.push(resolve); });
  };

  function tellHidden(hidden) {
    if (typeof Module._tessaro_page_hidden === "function" && runtimeInitialized) Module._tessaro_page_hidden(hidden ? 1 : 0);
  }
  document.addEventListener("visibilitychange", function () {
    tellHidden(document.visibilityState === "hidden");
  });
  window.addEventListener("pagehide", function () { tellHidden(true); });
})();
