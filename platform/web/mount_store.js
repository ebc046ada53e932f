// Runs inside the game's module before main: mounts the store folder on IndexedDB and waits for
// what was saved there, so that the first scene already sees the best score and the switches.
Module.preRun = Module.preRun || [];
Module.preRun.push(function mountStore() {
  FS.mkdir('/store');
  FS.mount(IDBFS, {}, '/store');
  addRunDependency('cellfall-store');
  FS.syncfs(true, function (err) {
    // Without IndexedDB (some private windows) the store lives for this visit only.
    if (err) console.warn('cellfall: saved data could not be read in this browser: ' + err);
    removeRunDependency('cellfall-store');
  });
});
