// Runs inside the game's module: saves the store folder to IndexedDB, which every tab of the site
// and the installed app share. A save holds the page's lock on the store (Web Locks, one holder
// across all tabs), reads the shared store file into the folder, lets the store merge with it
// (cellfall_store_merge: the best the larger, any other key the last change, as two desktop
// copies merge through their file) and puts back only the files this tab changed, so nothing is
// written back from a stale copy. A save is then announced on a BroadcastChannel: the other tabs
// merge the new values at once, so what they show is current too.
// One save at a time; one asked for meanwhile runs when it ends, so the last change is saved.
// Module.cellfallSaves counts the saves that ended.
(function () {
  const FOLDER = '/store';
  const STORE_FILE = FOLDER + '/store.txt';
  // The store's lock file and its temporary files are this tab's alone.
  const shared = function (name) { return !/\.lock$/.test(name) && !/\.tmp-/.test(name) && name !== 'store.txt.tmp'; };
  // What this tab last read from or wrote to IndexedDB, file by file: a file that still holds
  // that was not changed here and is not written back.
  const synced = {};
  let again = false;
  let retryAt = 0;
  const channel = typeof BroadcastChannel !== 'undefined' ? new BroadcastChannel('cellfall-store') : null;

  const sameBytes = function (a, b) {
    if (!a || !b || a.length !== b.length) return false;
    for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
    return true;
  };

  const folderFiles = function () {
    const out = {};
    FS.readdir(FOLDER).forEach(function (name) {
      if (name === '.' || name === '..' || !shared(name)) return;
      const path = FOLDER + '/' + name;
      const stat = FS.stat(path);
      if (FS.isFile(stat.mode)) out[path] = { contents: FS.readFile(path), mode: stat.mode, timestamp: stat.mtime };
    });
    return out;
  };

  // After the first read (mount_store.js): everything in the folder came from IndexedDB.
  Module.cellfallStoreSynced = function () {
    const files = folderFiles();
    Object.keys(files).forEach(function (path) { synced[path] = files[path].contents; });
  };

  const request = function (action) {
    return new Promise(function (resolve, reject) {
      action.onsuccess = function () { resolve(action.result); };
      action.onerror = function (event) { event.preventDefault(); reject(action.error); };
    });
  };

  const database = function () {
    return new Promise(function (resolve, reject) {
      IDBFS.getDB(FOLDER, function (err, db) { if (err) reject(err); else resolve(db); });
    });
  };

  // Under the lock: the shared store file into the folder, the merge, and this tab's changes out.
  const saveLocked = async function () {
    const db = await database();
    const shelf = db.transaction([IDBFS.DB_STORE_NAME], 'readonly').objectStore(IDBFS.DB_STORE_NAME);
    const theirs = await request(shelf.get(STORE_FILE));
    if (theirs && theirs.contents && !sameBytes(theirs.contents, synced[STORE_FILE])) {
      FS.writeFile(STORE_FILE, theirs.contents);
      synced[STORE_FILE] = theirs.contents;
    }
    const merged = Module._cellfall_store_merge();
    const files = folderFiles();
    const changed = Object.keys(files).filter(function (path) { return !sameBytes(files[path].contents, synced[path]); });
    // A file this tab removed (the record of a game that ended) goes from IndexedDB too.
    const removed = Object.keys(synced).filter(function (path) { return synced[path] && !files[path]; });
    if (changed.length || removed.length) {
      const tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      const out = tx.objectStore(IDBFS.DB_STORE_NAME);
      changed.forEach(function (path) { out.put(files[path], path); });
      removed.forEach(function (path) { out.delete(path); });
      await new Promise(function (resolve, reject) {
        tx.oncomplete = resolve;
        tx.onerror = function () { reject(tx.error); };
        tx.onabort = function () { reject(tx.error || new Error('the save was aborted')); };
      });
      changed.forEach(function (path) { synced[path] = files[path].contents; });
      removed.forEach(function (path) { delete synced[path]; });
      if (channel) channel.postMessage('saved');
    }
    if (!merged) throw new Error('the store file could not be written');
  };

  const run = function () {
    Module.cellfallSaving = true;
    const locked = navigator.locks ? navigator.locks.request('cellfall-store', saveLocked) : saveLocked();
    locked.then(function () { retryAt = 0; }, function (err) {
      console.warn('cellfall: the store could not be saved in this browser: ' + err);
      if (Module.onStoreTrouble) Module.onStoreTrouble(String(err));
      retryAt = Date.now() + 2000;  // a store that keeps failing is not retried at every frame
    }).then(function () {
      Module.cellfallSaves = (Module.cellfallSaves || 0) + 1;
      if (again) {
        again = false;
        run();
        return;
      }
      Module.cellfallSaving = false;
    });
  };

  Module.cellfallSaveStore = function () {
    // Until the saved data has been read in (mount_store.js) the folder holds none of it; without
    // IndexedDB there is nowhere to save.
    if (!Module.cellfallStoreRead || Module.cellfallStoreProblem || !Module._cellfall_store_merge) return;
    if (Module.cellfallSaving) {
      again = true;
      return;
    }
    if (Date.now() < retryAt) return;
    run();
  };

  if (channel) channel.onmessage = function () { Module.cellfallSaveStore(); };
})();
