// The page lives as a phone app does. Hidden (another app, the home button, the screen off),
// frozen or left: a game in play pauses at once, every sound stops (the audio context is
// suspended until the page is shown again) and the store is saved; shown again, the pause panel
// waits for Continue. While a game is played the page keeps a history entry, so Back pauses it
// (Back again leaves), holds the screen awake (Screen Wake Lock), and full screen, once the
// player left it, comes back on the next tap in play. The module tells the page the game's phase
// after each frame (Module.onGamePhase: "none", "playing", "paused" or "over"), and the page
// passes it on as the window's "cellfall:phase" event.
'use strict';
(function () {
  const canvas = document.getElementById('canvas');
  let phase = 'none';
  const ready = function () { return !!(window.Module && Module.calledRun && Module._cellfall_page_hidden); };

  // ---- sound: suspended while hidden, resumed when shown if it was running
  let resumeSound = false;
  const audioContext = function () { return Module.SDL2 && Module.SDL2.audioContext; };
  const silence = function () {
    const context = audioContext();
    if (context && context.state === 'running') {
      resumeSound = true;
      context.suspend().catch(function () {});
    }
  };
  const sound = function () {
    const context = audioContext();
    if (context && resumeSound) context.resume().catch(function () {});
    resumeSound = false;
  };

  const hidden = function () {
    if (ready()) Module._cellfall_page_hidden();
    silence();
  };
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') hidden();
    else sound();
  });
  window.addEventListener('pagehide', hidden);
  document.addEventListener('freeze', hidden);

  // ---- Back: a history entry of the page's own while a game is played
  let ignoredPops = 0;
  const entryOnTop = function () { return !!(history.state && history.state.cellfall === 'play'); };
  const keepEntry = function () { if (!entryOnTop()) history.pushState({ cellfall: 'play' }, ''); };
  const dropEntry = function () {
    if (!entryOnTop()) return;
    ignoredPops++;
    history.back();
  };
  window.addEventListener('popstate', function () {
    if (ignoredPops > 0) {
      ignoredPops--;
      if (phase === 'playing') keepEntry();  // play went on before the entry was gone
      return;
    }
    if (phase === 'playing' && ready()) Module._cellfall_back_pressed();
  });

  // ---- the screen kept awake while a game is played
  let wakeLock = null;
  let asking = false;
  const wantAwake = function () { return phase === 'playing' && document.visibilityState === 'visible'; };
  const keepAwake = function () {
    if (wakeLock || asking || !wantAwake() || !navigator.wakeLock) return;
    asking = true;
    navigator.wakeLock.request('screen').then(function (lock) {
      asking = false;
      wakeLock = lock;
      lock.addEventListener('release', function () { if (wakeLock === lock) wakeLock = null; });
      if (!wantAwake()) letSleep();
    }, function () { asking = false; });  // refused (battery saver, no permission): the screen may dim
  };
  const letSleep = function () {
    const lock = wakeLock;
    wakeLock = null;
    if (lock) lock.release().catch(function () {});
  };
  document.addEventListener('visibilitychange', function () { if (wantAwake()) keepAwake(); });

  // ---- full screen back on the next tap in play, once the player left it
  let fullScreenLeft = false;
  document.addEventListener('fullscreenchange', function () {
    if (!document.fullscreenElement) fullScreenLeft = true;
  });
  canvas.addEventListener('pointerup', function () {
    const root = document.documentElement;
    if (!fullScreenLeft || phase !== 'playing' || document.fullscreenElement || !root.requestFullscreen) return;
    root.requestFullscreen({ navigationUI: 'hide' }).then(function () { fullScreenLeft = false; }, function () {});
  });

  window.Module = window.Module || {};
  Module.onGamePhase = function (now) {
    if (now === phase) return;
    const was = phase;
    phase = now;
    if (now === 'playing') {
      keepEntry();
      keepAwake();
    } else {
      if (was === 'playing') dropEntry();
      letSleep();
    }
    window.dispatchEvent(new CustomEvent('cellfall:phase', { detail: now }));
  };

  window.cellfallLife = {
    phase: function () { return phase; },
    wakeLockHeld: function () { return !!wakeLock; },
  };
})();
