// The page around the game's module: the loading screen, full screen on the first tap, and a
// small window.cellfall for the page's tests (the state dump, as --dump writes it). loader.js
// brings the module in and fills the loading bar, life.js pauses the game when the page is hidden
// or Back is pressed, update.js keeps the site's offline copy and its new versions.
'use strict';
(function () {
  const canvas = document.getElementById('canvas');
  const fill = document.getElementById('fill');
  const message = document.getElementById('message');
  const loading = document.getElementById('loading');

  const state = { firstFrameAt: null, stopped: null };
  // Points of the start-up on the performance timeline, beside the module's own ("cellfall:main"
  // and on to "cellfall:first-frame-end"): bench/web_page_bench.mjs reads them.
  const mark = function (name) { if (performance.mark) performance.mark('cellfall:' + name); };
  mark('page');

  // The store's database is opened (made, on a first visit) from here too, while the module's
  // script is still on its way: its first answers then come back before that script's start-up
  // work holds the page. mount_store.js hands it to the module's IndexedDB folder when its
  // layout is the one that folder keeps (name, version, object store and index), else the
  // folder opens its own. Without IndexedDB there is none, and the folder says why.
  const storeLayout = { name: '/store', version: 21, objectStore: 'FILE_DATA', index: 'timestamp' };
  const storeDatabase = Object.assign({}, storeLayout, {
    opened: new Promise(function (resolve) {
      let request = null;
      try {
        request = indexedDB.open(storeLayout.name, storeLayout.version);
      } catch (e) {
        resolve(null);
        return;
      }
      request.onupgradeneeded = function () {
        const db = request.result;
        const files = db.objectStoreNames.contains(storeLayout.objectStore)
          ? request.transaction.objectStore(storeLayout.objectStore)
          : db.createObjectStore(storeLayout.objectStore);
        if (!files.indexNames.contains(storeLayout.index)) files.createIndex(storeLayout.index, storeLayout.index, { unique: false });
      };
      request.onsuccess = function () { resolve(request.result); };
      request.onerror = function (event) {
        event.preventDefault();
        resolve(null);
      };
    }),
  });

  window.Module = {
    canvas: canvas,
    cellfallStoreDatabase: storeDatabase,
    // The store folder is the one mount_store.js put on IndexedDB; the data is preloaded at /assets.
    arguments: ['--store', '/store', '--assets', '/assets'],
    onRuntimeInitialized: function () { mark('runtime'); },
    onFirstFrame: function () {
      state.firstFrameAt = performance.now();
      fill.style.width = '100%';
      loading.classList.add('gone');
      canvas.focus();
    },
    onStopped: function (why) {
      state.stopped = why;
      if (why) {
        loading.classList.remove('gone');
        fill.parentNode.classList.add('gone');
        message.textContent = 'cellfall stopped: ' + why;
      }
    },
  };

  // Full screen on the first touch or click, where the browser allows it (not on iPhones).
  const goFullScreen = function () {
    const root = document.documentElement;
    if (document.fullscreenElement || !root.requestFullscreen) return;
    root.requestFullscreen({ navigationUI: 'hide' }).catch(function () {});
  };
  canvas.addEventListener('pointerup', goFullScreen, { once: true });
  // Keys go to the canvas, wherever the page was touched.
  canvas.addEventListener('pointerdown', function () { canvas.focus(); });

  // What is on screen where, in CSS pixels of the page: the module reports canvas units from the
  // canvas's top left, and the canvas stands where its box is.
  const cssLayout = function () {
    if (!Module._cellfall_layout) return null;
    const units = JSON.parse(Module.UTF8ToString(Module._cellfall_layout()));
    if (!units) return null;
    const box = canvas.getBoundingClientRect();
    const sx = box.width / units.canvas.width, sy = box.height / units.canvas.height;
    const place = function (r) {
      const out = { x: box.left + r.x * sx, y: box.top + r.y * sy, width: r.width * sx, height: r.height * sy };
      if (r.name) out.name = r.name;
      return out;
    };
    return {
      viewport: { width: window.innerWidth, height: window.innerHeight },
      layout: place(units.layout),
      field: units.field && place(units.field),
      controls: units.controls.map(place),
      ads: units.ads.map(place),
      // Every text on screen with its font size in CSS pixels.
      texts: (units.texts || []).map(function (t) { const out = place(t); out.size = t.size * sy; return out; }),
    };
  };

  window.cellfall = {
    dump: function () {
      if (!Module._cellfall_state_dump) return null;
      return JSON.parse(Module.UTF8ToString(Module._cellfall_state_dump()));
    },
    firstFrameAt: function () { return state.firstFrameAt; },
    stopped: function () { return state.stopped; },
    audioState: function () {
      const sdl = Module.SDL2;
      return sdl && sdl.audioContext ? sdl.audioContext.state : 'none';
    },
    // Whether SDL's sound device is open: it opens once the first picture is up, and the menu's
    // music plays from then on.
    soundDeviceOpen: function () {
      const sdl = Module.SDL2;
      return !!(sdl && sdl.audio && sdl.audio.scriptProcessorNode);
    },
    layout: function () { return cssLayout(); },
    saves: function () { return Module.cellfallSaves || 0; },
    // True while the page asks for no animation frames: nothing is due until input comes or the
    // next deadline (the menu between two steps of its star, a paused game, the page hidden).
    asleep: function () { return !!Module.cellfallAsleep; },
    // True while the store folder is being written to IndexedDB.
    saving: function () { return !!Module.cellfallSaving; },
    // Why the store keeps nothing in this browser (no IndexedDB, storage blocked), or null.
    storeProblem: function () { return Module.cellfallStoreProblem || null; },
    phase: function () { return window.cellfallLife ? window.cellfallLife.phase() : 'none'; },
    wakeLockHeld: function () { return !!(window.cellfallLife && window.cellfallLife.wakeLockHeld()); },
    // Whether this load followed an update of the site (update.js), and the page said so.
    updated: function () { return !!window.cellfallUpdated; },
  };
})();
