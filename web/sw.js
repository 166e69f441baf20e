// The service worker: keeps the whole site in the browser's cache on the first visit, so the game
// starts and plays without a network afterwards. The build writes its own version into the cache
// name; a new build's worker fills a new cache and removes the old one.
const CACHE = "tessaro-@VERSION@";
const FILES = ["./", "index.html", "tessaro.js", "tessaro.wasm", "tessaro.data", "manifest.webmanifest",
  "icons/icon-192.png", "icons/icon-512.png"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith("tessaro-") && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  // The page's own files from the cache (the page whatever its query); anything else from the
  // network, as it is.
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(request, { ignoreSearch: request.mode === "navigate" }).then((hit) => hit || fetch(request))));
});
