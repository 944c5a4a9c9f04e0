// The service worker: keeps every file of the site, as one build, so that the
// game starts and plays without the network after one visit, and a page never
// runs one build's program beside another build's files.
//
// `Site` is filled in at build time (tools/swgen.py): the build's version, a
// hash of all its files, and each file with its content's SHA-256. Each build
// keeps its files in a cache named after its version.

const Site = {version: 'unbuilt', files: {}};
const CachePrefix = 'kelmory-';
const CacheName = CachePrefix + Site.version;

// Every file is checked against its hash: a server halfway through putting
// up a new build fails the check, and the build already in use goes on. Only
// a complete set goes into the cache. Each file is taken from where it
// already is, so that a first visit downloads the site once and a new build
// downloads only what changed: an older build's cache holding the same
// bytes, else the browser's HTTP cache (what the page has fetched), else the
// network past that cache (what the HTTP cache holds may be another build's).
async function install() {
  const older = await olderBuilds();
  const responses = await Promise.all(Object.entries(Site.files).map(async ([name, integrity]) => {
    const response = (await keptCopy(older, name, integrity)) || (await httpCached(name, integrity)) ||
                     (await fetch(new Request(name, {cache: 'reload', integrity})));
    if (!response.ok) throw new Error(`${name}: HTTP ${response.status}`);
    return [name, response];
  }));
  const cache = await caches.open(CacheName);
  await Promise.all(responses.map(([name, response]) => cache.put(name, response)));
}

// A file as the HTTP cache holds it, if with the bytes asked for, or null.
// Any copy it has, fresh or not, under the address the page asked for (the
// page itself mostly under the folder's); else as the HTTP cache gives it,
// which waits for a download of it under way (the browser's own, of the
// page's icon, may still be).
async function httpCached(name, integrity) {
  const tries = (name === 'index.html' ? ['./', name] : [name])
    .map((address) => ({address, cache: 'only-if-cached', mode: 'same-origin'}))
    .concat([{address: name, cache: 'default'}]);
  for (const {address, ...options} of tries) {
    const response = await fetch(new Request(address, {...options, integrity})).catch(() => null);
    if (response !== null && response.ok) return response;
  }
  return null;
}

async function olderBuilds() {
  const names = await caches.keys();
  return Promise.all(names.filter((name) => name.startsWith(CachePrefix) && name !== CacheName)
    .map((name) => caches.open(name)));
}

// A file an older build keeps, if its bytes are the ones asked for.
async function keptCopy(older, name, integrity) {
  for (const cache of older) {
    const response = await cache.match(name);
    if (response === undefined) continue;
    const bytes = await response.clone().arrayBuffer();
    const digest = new Uint8Array(await self.crypto.subtle.digest('SHA-256', bytes));
    if ('sha256-' + btoa(String.fromCharCode(...digest)) === integrity) return response;
  }
  return null;
}

// Once this build is in charge, no page runs an older one: their files go.
async function dropOlderBuilds() {
  const names = await caches.keys();
  await Promise.all(names.filter((name) => name.startsWith(CachePrefix) && name !== CacheName)
    .map((name) => caches.delete(name)));
}

// The site's file a request asks for (the folder itself is index.html), or
// null for anything else.
function siteFile(request) {
  if (request.method !== 'GET') return null;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const name = url.pathname.slice(scope.pathname.length) || 'index.html';
  return Object.prototype.hasOwnProperty.call(Site.files, name) ? name : null;
}

async function fromCache(name, request) {
  const cache = await caches.open(CacheName);
  // The browser may have cleared the storage: then the network.
  return (await cache.match(name)) || fetch(request);
}

// A page that starts asks a waiting new build to take over. It does when no
// other page of the site is open (one in the middle of a game keeps its
// build); otherwise it answers on the page's port and goes on waiting. A
// waiting worker controls no page, so it looks at all of them.
async function pageStarts(event) {
  const pages = (await self.clients.matchAll({type: 'window', includeUncontrolled: true}))
    .filter((page) => page.url.startsWith(self.registration.scope));
  if (pages.every((page) => page.id === event.source.id)) {
    await self.skipWaiting();
  } else {
    event.ports[0].postMessage('waiting');
  }
}

self.addEventListener('install', (event) => event.waitUntil(install()));
self.addEventListener('activate', (event) => event.waitUntil(dropOlderBuilds()));
self.addEventListener('fetch', (event) => {
  const name = siteFile(event.request);
  if (name !== null) event.respondWith(fromCache(name, event.request));
});
self.addEventListener('message', (event) => {
  if (event.data === 'start' && event.ports.length === 1) event.waitUntil(pageStarts(event));
});
