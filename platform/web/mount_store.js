// Runs inside the game's module before main: mounts the store folder on IndexedDB and reads what
// was saved there, so that the first scene already sees the best score and the switches. The
// read starts as soon as the module's script has run (a microtask after it), while the code and
// the data are still arriving, on the database the page opened even earlier when it matches the
// folder's own layout. main does not wait for it: it opens the canvas meanwhile, and the game is
// set up once the read has ended (Module.cellfallStoreRead, then Module.cellfallStart if main is
// already through). Nothing is saved before then: a save would write the still empty folder over
// what is kept.
(function () {
  const mark = function (name) {
    if (typeof performance !== 'undefined' && performance.mark) performance.mark('cellfall:' + name);
  };
  // Without IndexedDB (some private windows), or with the site's storage blocked, the store lives
  // for this visit only: the game still starts, and its menu says that scores will not be kept
  // (Module.cellfallStoreProblem, read when the game is set up).
  const done = function (problem) {
    if (problem) {
      console.warn('cellfall: saved data could not be read in this browser: ' + problem);
      Module.cellfallStoreProblem = typeof indexedDB === 'undefined' || !indexedDB
        ? 'this browser gives the page no storage'
        : 'this browser blocks the storage of this site';
    } else if (Module.cellfallStoreSynced) {
      Module.cellfallStoreSynced();
    }
    mark('store-done');
    Module.cellfallStoreRead = true;
    if (Module.cellfallStart) Module.cellfallStart();
  };
  const read = function () {
    try {
      FS.syncfs(true, function (err) { done(err ? String(err.message || err) : null); });
    } catch (e) {
      done(String(e.message || e));
    }
  };
  Promise.resolve().then(function mountStore() {
    FS.mkdir('/store');
    // IDBFS stops the whole module when the browser has no IndexedDB at all: the folder then
    // stays a plain one in memory.
    if (typeof indexedDB === 'undefined' || !indexedDB) {
      done('no IndexedDB');
      return;
    }
    FS.mount(IDBFS, {}, '/store');
    mark('store-read');
    const early = Module.cellfallStoreDatabase;
    const fits = early && early.name === '/store' && early.version === IDBFS.DB_VERSION &&
      early.objectStore === IDBFS.DB_STORE_NAME && early.index === 'timestamp';
    if (!fits) {
      read();
      return;
    }
    early.opened.then(function (db) {
      if (db && !IDBFS.dbs['/store']) IDBFS.dbs['/store'] = db;
      else if (db) db.close();
      read();
    });
  });
})();
