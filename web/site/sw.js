// The page's service worker: the whole site is kept in the browser's cache
// at the first visit and served from there afterwards, so that the page
// loads and runs with the network off.  The build writes the site's files
// and a version made from their contents into the two lines below
// (web/glue/stamp_offline.mjs), so a new build is a new worker: it fetches
// the new site into a cache of its own, takes over at once and drops the
// old cache.
const kVersion = "@VERSION@";
const kFiles = ["@FILES@"];
const kCache = `zerath-${kVersion}`;

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    // Checked with the server, never taken unseen from the HTTP cache: all
    // of one version, and what the page just loaded is not sent again.
    await cache.addAll(["./", ...kFiles].map((file) => new Request(file, { cache: "no-cache" })));
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith("zerath-") && name !== kCache) await caches.delete(name);
    await self.clients.claim();
  })());
});

// The page's own files from the cache (the address of the page whatever
// its ?args= and ?seed=); anything else, and a file missing from the
// cache, from the network.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    const path = new URL(request.url).pathname;
    const page = request.mode === "navigate" && (path.endsWith("/") || path.endsWith("/index.html"));
    const kept = await cache.match(page ? "./" : request, { ignoreSearch: page });
    return kept || fetch(request);
  })());
});
