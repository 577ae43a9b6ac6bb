// Keeps the app working offline and launching from the device, one
// version at a time. version.json (written by the build) names the
// version and every file's content hash; a version is installed whole
// into a cache of its own, named by the scope and the version, each file
// fetched past the browser's HTTP cache and checked against its hash (a
// host that drops a request, or still serves an older file, makes the
// install fail and be tried again later: never half a version). Once a
// version is whole it becomes the current one and the older versions'
// caches are deleted. The page and everything it asks for come from the
// current version's cache first (no wait on the network); a request that
// names its version (?v=...) comes from that version's cache. Each start
// of the page looks for a newer version in the background; it is used
// from the next start on. What is fetched later (the lessons) is checked
// and kept in its version's cache as it comes.
const SCOPE = new URL(self.registration.scope).pathname;
const PREFIX = `tabuh ${SCOPE} `;    // every cache of this app at this scope
const META = `${PREFIX}meta`;         // which version is current
const PRECACHED = /^(index\.html|[^/]+\.(js|wasm|webmanifest|json)|assets\/(asset_index\.txt|artwork\/.*|fonts\/.*|icons\/.*|pictures\/.*|sounds\/.*))$/;
const WHOLE = '__whole__';            // put last into a version's cache: it holds every file

let current = null;  // { version, files } of the current version, once read
let installing = null;

const siteUrl = (path) => new URL(path, self.registration.scope).href;
const cacheName = (version) => PREFIX + version;

async function hashOf(buffer) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', buffer));
  return Array.from(digest.slice(0, 8), (b) => b.toString(16).padStart(2, '0')).join('');
}

// The current version, as the meta cache records it (null before the first install).
async function currentVersion() {
  if (current) return current;
  const hit = await (await caches.open(META)).match(siteUrl('current'));
  current = hit ? await hit.json() : null;
  return current;
}

// One file of a version, fetched past the HTTP cache and checked against its hash.
async function fetchChecked(path, hash) {
  const res = await fetch(new Request(`${siteUrl(path)}?v=${hash}`, { cache: 'no-store' }));
  if (!res.ok) throw new Error(`${path}: ${res.status}`);
  const body = await res.arrayBuffer();
  if ((await hashOf(body)) !== hash) throw new Error(`${path}: not the version's file`);
  const headers = new Headers({ 'Content-Type': res.headers.get('Content-Type') || 'application/octet-stream' });
  return new Response(body, { status: 200, headers });
}

// Installs the site's newest version, whole or not at all; true if it is current afterwards.
async function installNewest() {
  const res = await fetch(new Request(siteUrl('version.json'), { cache: 'no-store' }));
  if (!res.ok) throw new Error(`version.json: ${res.status}`);
  const info = await res.json();
  const now = await currentVersion();
  if (now && now.version === info.version) return true;
  const name = cacheName(info.version);
  const cache = await caches.open(name);
  if (!(await cache.match(siteUrl(WHOLE)))) {
    const paths = Object.keys(info.files).filter((p) => PRECACHED.test(p));
    for (const path of paths) {
      if (await cache.match(siteUrl(path))) continue; // kept from an attempt that failed later
      await cache.put(siteUrl(path), await fetchChecked(path, info.files[path]));
    }
    await cache.put(siteUrl('version.json'), new Response(JSON.stringify(info), { headers: { 'Content-Type': 'application/json' } }));
    await cache.put(siteUrl(WHOLE), new Response('1'));
  }
  await (await caches.open(META)).put(siteUrl('current'), new Response(JSON.stringify(info)));
  current = info;
  for (const old of await caches.keys()) {
    if (old.startsWith(PREFIX) && old !== name && old !== META) await caches.delete(old);
  }
  return true;
}

// installNewest, tried up to three times (a dropped request is tried again).
function update() {
  if (!installing) {
    installing = (async () => {
      for (let attempt = 0; ; ++attempt) {
        try {
          return await installNewest();
        } catch (e) {
          if (attempt >= 2) throw e;
          await new Promise((r) => setTimeout(r, 1000 * (attempt + 1)));
        }
      }
    })().finally(() => { installing = null; });
  }
  return installing;
}

self.addEventListener('install', (event) => {
  event.waitUntil(update().then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

// The file a request names inside the site ('' for the start page), and the version it names, if any.
function sitePath(url) {
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  return decodeURIComponent(url.pathname.slice(scope.pathname.length));
}

async function answer(event, path) {
  const req = event.request;
  const info = await currentVersion();
  const wanted = new URL(req.url).searchParams.get('v');
  const version = wanted || (info && info.version);
  if (req.mode === 'navigate') event.waitUntil(update().catch(() => {})); // the next start gets a newer one
  if (version && (await caches.has(cacheName(version)))) {
    const cache = await caches.open(cacheName(version));
    const hit = await cache.match(siteUrl(path === '' ? 'index.html' : path));
    if (hit) return hit;
    // Not kept yet (a lesson): fetched, and kept if it is this version's.
    const hash = info && info.version === version && info.files[path];
    if (hash) {
      try {
        const res = await fetchChecked(path, hash);
        await cache.put(siteUrl(path), res.clone());
        return res;
      } catch (e) {
        // fall through to the network as it is
      }
    }
  }
  return fetch(req);
}

self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET' || req.headers.has('range')) return;
  const path = sitePath(new URL(req.url));
  if (path === null || path === 'sw.js') return;
  event.respondWith(answer(event, path));
});
