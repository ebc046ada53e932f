// Keeps the site for offline play (sw.js, which holds every file of one version) and brings a
// new version in: the browser checks the worker at every load; a new one fetches the new files
// beside the old ones and takes over as soon as it has them all. The page then loads again, at
// once when no game is on (the menu), else as soon as the player is back in the menu, so a game
// is never cut off; and the reloaded page says that the game was updated.
'use strict';
(function () {
  if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
  const NOTE = 'cellfall-updated';
  const remember = function () {
    try { sessionStorage.setItem(NOTE, '1'); } catch (e) { /* no storage: no note either */ }
  };
  const justUpdated = function () {
    try {
      const was = sessionStorage.getItem(NOTE) === '1';
      sessionStorage.removeItem(NOTE);
      return was;
    } catch (e) {
      return false;
    }
  };

  if (justUpdated()) {
    window.cellfallUpdated = true;
    const note = document.createElement('div');
    note.id = 'updated';
    note.setAttribute('role', 'status');
    note.textContent = 'cellfall was updated to its newest version';
    document.body.appendChild(note);
    setTimeout(function () { note.classList.add('gone'); }, 5000);
  }

  // The page that was loaded without a worker is not being updated: the first worker only keeps it.
  const replacing = !!navigator.serviceWorker.controller;
  let waiting = false;
  const gameOn = function () { return !!window.cellfallLife && window.cellfallLife.phase() !== 'none'; };
  const takeOver = function () {
    if (gameOn()) {
      waiting = true;
      return;
    }
    waiting = false;
    remember();
    location.reload();
  };
  navigator.serviceWorker.addEventListener('controllerchange', function () { if (replacing) takeOver(); });
  window.addEventListener('cellfall:phase', function () { if (waiting) takeOver(); });

  window.addEventListener('load', function () {
    navigator.serviceWorker.register('sw.js').catch(function (e) {
      console.warn('cellfall: no offline play: ' + e);
    });
  });
})();
