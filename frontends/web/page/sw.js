// Keeps the app working offline: on install it caches the page, the app
// and every asset the asset index names; afterwards every request goes to
// the network first (so a new build is seen at once) and falls back to the
// cache when the network is not there. What is fetched later (the lessons)
// is cached as it comes.
const CACHE = 'tabuh';
const SHELL = ['./', 'index.html', 'main.js', 'painter.js', 'web_audio.js', 'web_video.js', 'tabuh-web.js', 'tabuh-web.wasm',
  'manifest.webmanifest', 'assets/asset_index.txt', 'assets/artwork/screens.json',
  'assets/fonts/DejaVuSans.woff2', 'assets/fonts/DejaVuSans-Bold.woff2',
  'assets/icons/icon-192.png', 'assets/icons/icon-512.png'];

async function assetList() {
  const text = await (await fetch('assets/asset_index.txt', { cache: 'no-cache' })).text();
  const out = [];
  for (const line of text.split('\n')) {
    const w = line.trim().split(/\s+/);
    if (w[0] === 'picture') out.push(`assets/pictures/${w[1]}.webp`);
    else if (w[0] === 'sound') out.push(`assets/sounds/${w[1]}.ogg`);
  }
  return out;
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    await cache.addAll([...SHELL, ...(await assetList())].map((u) => new Request(u, { cache: 'no-cache' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin || req.headers.has('range')) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    try {
      const res = await fetch(req);
      if (res.ok) await cache.put(req, res.clone());
      return res;
    } catch (e) {
      const hit = await cache.match(req, { ignoreSearch: true });
      if (hit) return hit;
      throw e;
    }
  })());
});
