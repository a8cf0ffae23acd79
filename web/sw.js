// The offline copy of the game. On the first visit every file the game needs is cached, all
// or nothing, under this build's version; after that each is served from there, whatever the
// address's query (?automation, ?scene=). A new build is a new worker with a new version: it
// caches its own files whole and, once it takes over, deletes the old cache, so the page
// never mixes files of two builds.
const VERSION = '@PARKLINE_VERSION@';
const FILES = [@PARKLINE_FILES@];
const CACHE = 'parkline-' + VERSION;

self.addEventListener('install', (event) => {
  // Each file checked with the server, never taken unchecked from the browser's HTTP cache
  // (which may hold the old build); a file the page has just downloaded is answered "not
  // modified" and not downloaded again.
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES.map((f) => new Request(f, {cache: 'no-cache'})))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('parkline-') && k !== CACHE).map((k) => caches.delete(k)))));
});

// The page asks a waiting new build to take over only while it shows the cover, with every
// file of its own build already loaded, and then reloads.
self.addEventListener('message', (event) => {
  if (event.data === 'parkline-update') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(event.request, {ignoreSearch: true}))
    .then((hit) => hit || fetch(event.request)));
});
