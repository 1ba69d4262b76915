// The page's service worker: a copy of every file of the page (and of the
// web font's files that fonts.css names) is kept in the browser's cache on
// the first visit, so the page opens and solves offline afterwards. Online,
// each file comes from the server first and its copy is renewed; offline
// (or when the server does not answer) the copy is used.
'use strict';
const CACHE = 'vok-page';
const FILES = ['./', 'index.html', 'style.css', 'fonts.css', 'app.js', 'grid.js', 'texts.js', 'play.js', 'faults.js',
  'print.js', 'worker.js', 'runner.js', 'vok.js', 'vok.wasm', 'manifest.webmanifest', 'icon.svg'];

// The font files that fonts.css names (url(...) relative to it).
async function fontFiles() {
  const response = await fetch('fonts.css', { cache: 'no-store' });
  if (!response.ok) return [];
  const css = await response.text();
  return [...css.matchAll(/url\(([^)]+)\)/g)].map((m) => m[1].replace(/^['"]|['"]$/g, ''));
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    await cache.addAll(FILES.map((f) => new Request(f, { cache: 'no-store' })));
    await cache.addAll((await fontFiles()).map((f) => new Request(f, { cache: 'no-store' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    try {
      const response = await fetch(request);
      if (response.ok) await cache.put(request, response.clone());
      return response;
    } catch (e) {
      const copy = await cache.match(request, { ignoreSearch: true })
        || (request.mode === 'navigate' ? await cache.match('./') : undefined);
      if (copy) return copy;
      throw e;
    }
  })());
});
