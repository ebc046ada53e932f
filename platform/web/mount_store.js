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
  const read = function () {
    FS.syncfs(true, function (err) {
      // Without IndexedDB (some private windows) the store lives for this visit only.
      if (err) console.warn('cellfall: saved data could not be read in this browser: ' + err);
      mark('store-done');
      Module.cellfallStoreRead = true;
      if (Module.cellfallStart) Module.cellfallStart();
    });
  };
  Promise.resolve().then(function mountStore() {
    FS.mkdir('/store');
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
