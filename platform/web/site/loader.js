// Brings the game's module in: the code (cellfall.wasm, compiled while it arrives), the data
// (cellfall.data) and then the module's script (cellfall.js), which takes both as they are here
// (Module.instantiateWasm, Module.getPreloadedPackage). The loading bar counts the bytes of every
// file against the sizes the site was built with (tools/make_web_site.py fills in SIZES). Any
// failure stops the page with what happened and what to do, never a "Loading…" for ever: no
// WebAssembly in this browser, a download that failed or arrived cut short, code that does not
// compile, the module's own abort. window.cellfall.stopped() then gives the reason.
'use strict';
(function () {
  const SIZES = @SIZES@;
  const fill = document.getElementById('fill');
  const loaded = { 'cellfall.wasm': 0, 'cellfall.data': 0, 'cellfall.js': 0 };
  const total = Object.keys(loaded).reduce(function (sum, name) { return sum + SIZES[name]; }, 0);
  let stopped = false;

  const RELOAD = 'Reload the page; if this happens again, clear this site\'s data in the browser\'s settings and reload.';
  const stop = function (why) {
    if (stopped) return;
    stopped = true;
    Module.onStopped(why);
  };
  const showProgress = function () {
    const done = Object.keys(loaded).reduce(function (sum, name) { return sum + loaded[name]; }, 0);
    fill.style.width = Math.min(100, (100 * done) / total) + '%';
  };

  // A file's bytes as they arrive, counted; the whole must have the size the site was built with.
  const download = function (name) {
    return fetch(name).then(function (response) {
      if (!response.ok) throw new Error(name + ' could not be downloaded (HTTP ' + response.status + '). ' + RELOAD);
      const reader = response.body.getReader();
      const bytes = new Uint8Array(SIZES[name]);
      let at = 0;
      const next = function () {
        return reader.read().then(function (part) {
          if (part.done) {
            if (at !== bytes.length) throw new Error(name + ' arrived cut short (' + at + ' of ' + bytes.length + ' bytes). ' + RELOAD);
            return bytes.buffer;
          }
          if (at + part.value.length > bytes.length) throw new Error(name + ' is larger than this version of the site expects. ' + RELOAD);
          bytes.set(part.value, at);
          at += part.value.length;
          loaded[name] = at;
          showProgress();
          return next();
        });
      };
      return next();
    }, function (e) {
      throw new Error(name + ' could not be downloaded (' + e.message + '): check the connection. ' + RELOAD);
    });
  };

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    stop('this browser cannot run WebAssembly, which the game needs. Open the page in a current browser (Chrome, Firefox, Safari or Edge), or turn WebAssembly back on if it was switched off.');
    return;
  }

  const code = download('cellfall.wasm').then(function (buffer) {
    return WebAssembly.compile(buffer).catch(function (e) {
      throw new Error('the game\'s code (cellfall.wasm) is damaged: ' + e.message + '. ' + RELOAD);
    });
  });
  const data = download('cellfall.data');

  Module.instantiateWasm = function (imports, received) {
    code.then(function (compiled) {
      return WebAssembly.instantiate(compiled, imports).then(function (instance) { received(instance, compiled); });
    }).catch(function (e) { stop(e.message); });
    return {};
  };
  let dataBuffer = null;
  Module.getPreloadedPackage = function () {
    const buffer = dataBuffer;
    dataBuffer = null;  // the module copies what it needs; the page need not keep the bytes
    return buffer;
  };
  Module.onAbort = function (what) {
    stop('the game stopped while starting (' + what + '). ' + RELOAD);
  };

  // The module's script runs once the data is here (it asks for the data as it starts); the code
  // may still be compiling then.
  code.catch(function (e) { stop(e.message); });
  data.then(function (buffer) {
    if (stopped) return;
    if (performance.mark) performance.mark('cellfall:data');
    dataBuffer = buffer;
    const script = document.createElement('script');
    script.src = 'cellfall.js';
    script.onload = function () {
      loaded['cellfall.js'] = SIZES['cellfall.js'];
      showProgress();
    };
    script.onerror = function () { stop('cellfall.js could not be downloaded: check the connection. ' + RELOAD); };
    document.body.appendChild(script);
  }, function (e) { stop(e.message); });
})();
