// The service worker: the whole build in one cache, so the game starts and plays without the
// server after one visit, and a new build waits for the next start.
//
// - install: every file of the build into a cache named by the build's hash; each file is
//   checked against its hash (a server swapping builds half-way must not leave a cache of two
//   halves), and fetched again past the browser's HTTP cache when that copy is stale;
// - the build's files are answered from the cache first (the page whatever its query: the
//   address carries the game's options); everything else (the test input scripts, other
//   sites) goes to the network untouched;
// - a new build installs beside the running one and waits: no skipWaiting while a game runs.
//   The page (offline.js) tells the player a restart gives it, and asks it to take over at
//   the start of the next run when it is the only page open; otherwise it takes over once
//   every page of the game is closed. Taking over removes the older builds' caches; IndexedDB
//   and localStorage (the saves) are never touched.
"use strict";

// Written by tools/make_web_worker.py from the built folder: the file list and the build's hash.
const BUILD = {"hash": "unbuilt", "files": []};

const PREFIX = "curveshot-";
const CACHE = PREFIX + BUILD.hash;
const SCOPE = self.registration.scope;
const PAGE = new URL("index.html", SCOPE).href;
const FILES = new Map(BUILD.files.map((f) => [new URL(f.path, SCOPE).href, f]));

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, "0")).join("");
}

// One file's bytes as this build has them: the HTTP cache's copy if it is this build's, else
// the server's.
async function fetchChecked(url, file) {
  let got = "";
  for (const mode of ["default", "reload"]) {
    const response = await fetch(new Request(url, { cache: mode }));
    if (!response.ok) throw new Error(file.path + ": " + response.status + " " + response.statusText);
    const bytes = await response.arrayBuffer();
    got = hex(await crypto.subtle.digest("SHA-256", bytes));
    if (got === file.sha256) {
      const type = response.headers.get("Content-Type");
      return new Response(bytes, { headers: type ? { "Content-Type": type } : {} });
    }
  }
  throw new Error(file.path + ": the server's copy (sha256 " + got + ") is not this build's " +
                  "(" + file.sha256 + "); the next visit tries again");
}

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    await Promise.all(Array.from(FILES, async ([url, file]) => {
      if (!(await cache.match(url))) await cache.put(url, await fetchChecked(url, file));
    }));
  })().catch(async (error) => {
    await caches.delete(CACHE);  // a half-filled cache would answer with missing files
    throw error;
  }));
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// "take-over" from a page that is starting: this build replaces the running one only when that
// page is the game's only one, so no game in another tab has its files swapped mid-run.
self.addEventListener("message", (event) => {
  if (event.data !== "take-over") return;
  event.waitUntil((async () => {
    const pages = await self.clients.matchAll({ type: "window" });
    if (pages.length <= 1) await self.skipWaiting();
  })());
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  url.search = "";
  url.hash = "";
  const key = url.href === SCOPE ? PAGE : url.href;
  if (!FILES.has(key)) return;  // not the build's: the network, as without a worker
  event.respondWith((async () => {
    const cached = await caches.match(key, { cacheName: CACHE });
    return cached || fetch(request);  // the cache was cleared under us: the network still works
  })());
});
