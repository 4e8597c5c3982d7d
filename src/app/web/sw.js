// The offline copy. The page, its module, font, manifest, icons and interface
// art are cached when this worker installs; each level picture is cached the
// first time it is used. The cache is named after the release and the scope,
// so a new release replaces its own scope's files and leaves alone another
// copy of the game served under another path of the same host. Progress
// lives in IndexedDB and localStorage, which no cache change touches.
const VERSION = '@VERSION@';
const SHELL = @SHELL@;
// Each level picture of this release by the start of its SHA-256: a new
// release keeps the ones it did not change.
const LEVEL_PICTURES = @LEVEL_PICTURES@;

const SCOPE = self.registration.scope;
const CACHE = `surati-${VERSION} ${SCOPE}`;

// This scope's caches of earlier releases. Releases before the scope was in
// the name called them `surati-HASH`; such a cache is ours when it holds
// this scope's module.
async function olderCaches() {
  const older = [];
  for (const name of await caches.keys()) {
    if (name === CACHE) continue;
    if (name.startsWith('surati-') && name.endsWith(` ${SCOPE}`)) older.push(name);
    else if (/^surati-[0-9a-f]{16}$/.test(name) && (await (await caches.open(name)).match(new URL('surati.wasm', SCOPE))))
      older.push(name);
  }
  return older;
}

async function sha256(response) {
  const digest = await crypto.subtle.digest('SHA-256', await response.arrayBuffer());
  return [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('');
}

// The level pictures an older release cached and this one ships unchanged.
async function carryOver(cache) {
  for (const name of await olderCaches()) {
    const old = await caches.open(name);
    for (const request of await old.keys()) {
      const path = new URL(request.url).pathname;
      const relative = path.startsWith(new URL(SCOPE).pathname) ? path.slice(new URL(SCOPE).pathname.length) : '';
      const want = LEVEL_PICTURES[relative];
      if (!want || (await cache.match(request))) continue;
      const response = await old.match(request);
      if (response && (await sha256(response.clone())).startsWith(want)) await cache.put(request, response);
    }
  }
}

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches
      .open(CACHE)
      // Past the HTTP cache, so a host's cached copy of the last release stays out.
      .then(async (cache) => {
        await cache.addAll(SHELL.map((url) => new Request(url, { cache: 'reload' })));
        await carryOver(cache).catch((e) => console.warn('surati: no pictures carried over:', e));
      })
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    olderCaches()
      .then((older) => Promise.all(older.map((name) => caches.delete(name))))
      .then(() => self.clients.claim()),
  );
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  event.respondWith(
    caches.open(CACHE).then(async (cache) => {
      // The page's own query (?runner, ?seed) asks for the same page. Only
      // there: a match that ignores the query reads every entry of the cache.
      const hit = await cache.match(request, { ignoreSearch: request.mode === 'navigate' });
      if (hit) return hit;
      const response = await fetch(request);
      if (response.ok && url.pathname.includes('/pictures/')) cache.put(request, response.clone());
      return response;
    }),
  );
});
