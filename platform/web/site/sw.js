// The service worker: keeps every file of the site, so the game starts and plays offline after
// the first visit. tools/make_web_site.py fills in the file list and the version (a hash of the
// files): a new build is a new cache, and the old one is dropped once the new one is complete.
'use strict';
const CACHE = 'cellfall-@VERSION@';
const FILES = @FILES@;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.addAll(FILES); })
    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n.startsWith('cellfall-') && n !== CACHE; })
      .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

// The site's own files come from the cache (they change only with a new worker); anything else
// goes to the network as usual.
self.addEventListener('fetch', function (event) {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(request, { ignoreSearch: true }).then(function (hit) { return hit || fetch(request); });
  }));
});
