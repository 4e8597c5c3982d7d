// The offline copy. The page, its module, font, manifest, icons and interface
// art are cached when this worker installs; each level picture is cached the
// first time it is used. The cache is named after the release, so a new
// release replaces the old files; progress lives in localStorage, which no
// cache change touches.
const VERSION = '@VERSION@';
const SHELL = @SHELL@;
const CACHE = `surati-${VERSION}`;

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches
      .open(CACHE)
      // Past the HTTP cache, so a host's cached copy of the last release stays out.
      .then((cache) => cache.addAll(SHELL.map((url) => new Request(url, { cache: 'reload' }))))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith('surati-') && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()),
  );
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  event.respondWith(
    caches.open(CACHE).then(async (cache) => {
      // The page's own query (?runner, ?seed) asks for the same files.
      const hit = await cache.match(request, { ignoreSearch: true });
      if (hit) return hit;
      const response = await fetch(request);
      if (response.ok && url.pathname.includes('/pictures/')) cache.put(request, response.clone());
      return response;
    }),
  );
});
