// The browser build's figures in headless Chromium, each beside its
// target: the cold load to the first intro frame and the bytes it
// transferred, the offline cache, a level's frame work, tap-to-sound
// against a minimal WebAudio page measured in the same run, the page's
// memory after every screen has been shown, and the distortion of 32
// identical strokes started at once (the limiter), rendered offline.
//   node bench/web_bench.mjs [SITE_DIR]     (default: build-web/site)
// Needs frontends/web/page/'s npm packages (npm ci in frontends/web/page/) and /usr/bin/chromium.
// It prints one table; a figure that misses its target says so.
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import net from 'node:net';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const site = path.resolve(process.argv[2] || path.join(root, 'build-web/site'));
const require = createRequire(path.join(root, 'frontends/web/page/package.json'));
const { default: puppeteer } = await import(pathToFileURL(require.resolve('puppeteer-core')).href);
const { renderVoices } = await import(pathToFileURL(path.join(root, 'frontends/web/page/test/offline_audio.mjs')).href);
const { screenOf, showScreen } = await import(pathToFileURL(path.join(root, 'frontends/web/page/test/page_views.mjs')).href);

const LOADS = 5;       // cold loads, median taken
const LEVEL_S = 20;    // seconds of a level recorded
const TAPS = 60;       // taps on each page, interleaved

const pause = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s.length ? s[(s.length - 1) >> 1] : NaN; };
const pct = (xs, p) => { const s = [...xs].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.ceil(p * s.length) - 1)]; };
const MB = 1024 * 1024;

async function freePort() {
  return new Promise((resolve) => {
    const s = net.createServer().listen(0, () => { const p = s.address().port; s.close(() => resolve(p)); });
  });
}
async function serve(dir) {
  const port = await freePort();
  const proc = spawn('python3', [path.join(root, 'scripts/web_serve.py'), dir, String(port)], { stdio: 'inherit' });
  for (let i = 0; i < 100; ++i) {
    const up = await new Promise((r) => { const c = net.connect(port, 'localhost', () => { c.end(); r(true); }).on('error', () => r(false)); });
    if (up) break;
    await pause(100);
  }
  return { proc, url: `http://localhost:${port}/` };
}

// Put in every page before its own scripts: times each animation frame's
// callback (the app's whole frame, logic and paint, runs in one), notes
// each pointerdown's time and each buffer source's start with the audio
// clock, so the shipped page needs no hook of its own for these.
function instrument() {
  const b = (window.__bench = { recording: false, frames: [], taps: [], starts: [] });
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((t) => {
    if (!b.recording) return cb(t);
    const t0 = performance.now();
    try {
      return cb(t);
    } finally {
      b.frames.push([t0, performance.now() - t0]);
    }
  });
  window.addEventListener('pointerdown', (e) => b.taps.push({ ts: e.timeStamp, at: performance.now() }), true);
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (when = 0, ...rest) {
    const c = this.context;
    b.starts.push({ at: performance.now(), now: c.currentTime, when, latency: (c.baseLatency || 0) + (c.outputLatency || 0),
                    running: c.state === 'running' });
    return start.call(this, when, ...rest);
  };
}

const phone = { width: 915, height: 412, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true, isLandscape: true };
const args = ['--autoplay-policy=no-user-gesture-required'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');

const app = await serve(site);
const yardstick = await serve(path.join(root, 'bench/web'));
// A browser of its own for each part, so that no part inherits another's state.
let browser = null;
async function relaunch() {
  if (browser) await browser.close();
  browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
}
const rows = [];
function row(measure, value, unit, target, ok, note = '') {
  rows.push([measure, Number.isFinite(value) ? `${value.toFixed(unit === 'MB' || unit === '' ? 2 : 1)} ${unit}`.trim() : 'n/a',
             target, ok === null ? '' : ok ? 'ok' : 'MISSES the target', note]);
  console.error(`  ${rows.at(-1).slice(0, 2).join(': ')}`); // progress, while the rest runs
}

async function open(size = phone, from = browser) {
  const page = await (await from.createBrowserContext()).newPage();
  await page.setViewport(size);
  await page.evaluateOnNewDocument(instrument);
  return page;
}
async function waitMenu(page) {
  await page.waitForFunction(() => window.tabuh && tabuh.UTF8ToString(tabuh._tabuh_screen()) === 'MainMenu', { timeout: 30000 });
}

try {
  await relaunch();
  // ---- cold load: to the first intro frame, and the bytes before it ----
  const loadMs = [], loadBytes = [];
  for (let i = 0; i < LOADS; ++i) {
    const page = await open();
    const cdp = await page.target().createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    let offsetMs = null; // wall clock minus the network's monotonic clock
    const finished = [];
    cdp.on('Network.requestWillBeSent', (e) => { if (offsetMs === null) offsetMs = e.wallTime * 1000 - e.timestamp * 1000; });
    cdp.on('Network.loadingFinished', (e) => finished.push({ at: e.timestamp * 1000, bytes: e.encodedDataLength }));
    await page.goto(app.url);
    await page.waitForFunction(() => performance.getEntriesByName('tabuh-first-frame').length > 0, { timeout: 30000 });
    const [origin, mark] = await page.evaluate(() => [performance.timeOrigin, performance.getEntriesByName('tabuh-first-frame')[0].startTime]);
    const firstFrameWall = origin + mark;
    loadMs.push(mark);
    loadBytes.push(finished.filter((f) => f.at + offsetMs <= firstFrameWall).reduce((s, f) => s + f.bytes, 0));
    await page.browserContext().close();
  }
  const lm = median(loadMs), lb = median(loadBytes) / MB;
  row(`cold load to the first intro frame (median of ${LOADS})`, lm, 'ms', '<= 1000 ms', lm <= 1000,
      `runs ${loadMs.map((x) => x.toFixed(0)).join(', ')}`);
  row('bytes transferred before the intro starts (as served)', lb, 'MB', '<= 2 MB', lb <= 2);

  await relaunch();
  // ---- the offline cache, once the service worker has installed ----
  {
    const page = await open();
    await page.goto(app.url);
    // The worker keeps each version in a cache of its own (named by scope and
    // version) beside a small one naming the current version: all of them.
    const [bytes, files, names, usage] = await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      let sum = 0, files = 0;
      const names = await caches.keys();
      for (const name of names) {
        const cache = await caches.open(name);
        const keys = await cache.keys();
        files += keys.length;
        for (const k of keys) sum += (await (await cache.match(k)).arrayBuffer()).byteLength;
      }
      const est = await navigator.storage.estimate();
      return [sum, files, names.length, est.usage];
    });
    row('offline cache after the service worker installs', bytes / MB, 'MB', '<= 20 MB', bytes / MB <= 20,
        `${files} files in ${names} caches; the browser's storage estimate ${(usage / MB).toFixed(1)} MB`);
    await page.browserContext().close();
  }

  await relaunch();
  // ---- a Hard level at 60 fps: each frame's work ----
  {
    const page = await open();
    await page.goto(app.url);
    await waitMenu(page);
    const names = await page.evaluate(() => tabuh.UTF8ToString(tabuh._tabuh_screen_names()).trim().split('\n'));
    const level = names.find((n) => n.startsWith('Hard_'));
    await showScreen(page, level);
    await pause(500);
    // A finger follows the lowest note, so that the level is played, not lost.
    const result = await page.evaluate(async (seconds) => {
      const c = document.getElementById('stage');
      const s = Math.min(c.clientWidth / 800, c.clientHeight / 480);
      const ox = (c.clientWidth - 800 * s) / 2, oy = (c.clientHeight - 480 * s) / 2;
      const state = () => {
        const lines = tabuh.UTF8ToString(tabuh._tabuh_level()).trim().split('\n');
        const w = lines[0].split(' ');
        return { state: w[0], catcherW: Number(w[4]), notes: lines.slice(1).map((l) => l.split(' ').map(Number)) };
      };
      const touch = (type, x) => c.dispatchEvent(new PointerEvent(type, {
        pointerId: 7, pointerType: 'touch', isPrimary: true, bubbles: true, clientX: ox + x * s, clientY: oy + 400 * s,
        button: type === 'pointermove' ? -1 : 0 }));
      touch('pointerdown', 400);
      const b = window.__bench;
      b.frames = [];
      b.recording = true;
      const t0 = performance.now();
      let l = state();
      while (l.state === 'Playing' && performance.now() - t0 < seconds * 1000) {
        const low = l.notes.reduce((a, n) => (a && a[1] > n[1] ? a : n), null);
        if (low) touch('pointermove', low[0] + low[2] / 2);
        await new Promise((r) => setTimeout(r, 16));
        l = state();
      }
      b.recording = false;
      touch('pointerup', 400);
      return { state: l.state, seconds: (performance.now() - t0) / 1000, frames: b.frames };
    }, LEVEL_S);
    const work = result.frames.map((f) => f[1]);
    const fps = result.frames.length / result.seconds;
    const p99 = pct(work, 0.99);
    row(`a level's frame work (logic + paint), p99 (${level}, ${result.frames.length} frames)`, p99, 'ms', '<= 4 ms', p99 <= 4,
        `p50 ${pct(work, 0.5).toFixed(2)} ms, max ${Math.max(...work).toFixed(2)} ms; ${fps.toFixed(1)} frames/s; level ${result.state}`);
    await page.browserContext().close();
  }

  await relaunch();
  // ---- tap-to-sound, the app against the minimal page, taps interleaved ----
  {
    const appPage = await open();
    await appPage.goto(app.url);
    await waitMenu(appPage);
    await showScreen(appPage, 'RebanaPadsA');
    await appPage.waitForFunction(() => tabuh.tabuhAudio.buffers.size >= 16, { timeout: 20000 });
    await pause(300);
    const pad = await appPage.evaluate(() => {
      for (const l of tabuh.UTF8ToString(tabuh._tabuh_buttons()).trim().split('\n')) {
        const w = l.split(' ');
        if (w[0] !== 'Rebana_tak') continue;
        const [x, y, bw, bh] = w.slice(1).map(Number);
        const c = document.getElementById('stage');
        const s = Math.min(c.clientWidth / 800, c.clientHeight / 480);
        return { x: (c.clientWidth - 800 * s) / 2 + (x + bw / 2) * s, y: (c.clientHeight - 480 * s) / 2 + (y + bh / 2) * s };
      }
      return null;
    });
    // The minimal page in a browser of its own: each page is the only one
    // of its browser, in the front, as a phone shows one.
    const other = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
    const minPage = await open(phone, other);
    await minPage.goto(yardstick.url);
    const pages = [{ page: appPage, at: pad, out: [] }, { page: minPage, at: { x: phone.width / 2, y: phone.height / 2 }, out: [] }];
    for (const p of pages) p.cdp = await p.page.target().createCDPSession();
    for (let i = 0; i < TAPS; ++i) {
      for (const p of pages) {
        await p.page.evaluate(() => { __bench.taps = []; __bench.starts = []; });
        await p.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: p.at.x, y: p.at.y, id: 1 }] });
        await p.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
        await pause(150);
        const ms = await p.page.evaluate(() => {
          const tap = __bench.taps[0], s = __bench.starts.find((x) => x.running && tap && x.at >= tap.at);
          if (!tap || !s) return null;
          const toStart = (s.at - tap.ts) + Math.max(0, s.when - s.now) * 1000;
          return { total: toStart + s.latency * 1000, toStart, latency: s.latency * 1000, queued: tap.at - tap.ts, handler: s.at - tap.at };
        });
        if (ms !== null) p.out.push(ms);
      }
    }
    const [ours, least] = pages.map((p) => median(p.out.map((x) => x.total)));
    const [oursTo, leastTo] = pages.map((p) => median(p.out.map((x) => x.toStart)));
    const [oursQ, leastQ] = pages.map((p) => median(p.out.map((x) => x.queued)));
    const [oursH, leastH] = pages.map((p) => median(p.out.map((x) => x.handler)));
    const [oursLat, leastLat] = pages.map((p) => median(p.out.map((x) => x.latency)));
    const ratio = ours / least;
    row(`tap-to-sound, the app (median of ${pages[0].out.length} taps)`, ours, 'ms', '', null,
        `event to start ${oursTo.toFixed(2)} ms (waiting ${oursQ.toFixed(2)}, handler ${oursH.toFixed(2)}) + base and output latency ${oursLat.toFixed(1)} ms`);
    row(`tap-to-sound, a minimal WebAudio page (median of ${pages[1].out.length} taps)`, least, 'ms', '', null,
        `event to start ${leastTo.toFixed(2)} ms (waiting ${leastQ.toFixed(2)}, handler ${leastH.toFixed(2)}) + base and output latency ${leastLat.toFixed(1)} ms`);
    row('tap-to-sound ratio, the app / the minimal page', ratio, '', '<= 1.0', ratio <= 1.0);
    await appPage.browserContext().close();
    await other.close();
  }

  await relaunch();
  // ---- memory after every screen has been shown ----
  {
    const page = await open();
    await page.goto(app.url);
    await waitMenu(page);
    await page.waitForFunction(() => tabuh.tabuhAudio.buffers.size >= 16, { timeout: 20000 });
    const names = await page.evaluate(() => tabuh.UTF8ToString(tabuh._tabuh_screen_names()).trim().split('\n'));
    let shown = 0;
    for (const n of names) {
      if (await showScreen(page, n)) ++shown;
      await pause(n.includes('_') && /^(Easy|Medium|Hard)/.test(n) ? 1000 : 150); // a level runs for a second
    }
    const cdp = await page.target().createCDPSession();
    await cdp.send('HeapProfiler.collectGarbage');
    const heap = await cdp.send('Runtime.getHeapUsage');
    const wasm = await page.evaluate(() => tabuh.HEAPU8.length);
    const total = (heap.usedSize + wasm) / MB;
    row(`JS heap + wasm memory after a tour of all ${shown} of ${names.length} screens`, total, 'MB', '<= 150 MB', total <= 150,
        `JS heap ${(heap.usedSize / MB).toFixed(1)} MB used of ${(heap.totalSize / MB).toFixed(1)} MB, wasm ${(wasm / MB).toFixed(1)} MB`);
    await page.browserContext().close();
  }

  await relaunch();
  // ---- 32 identical strokes at once, rendered offline: the limiter against the soft knee alone ----
  {
    const page = await open();
    await page.goto(app.url);
    await page.waitForFunction(() => window.tabuh, { timeout: 30000 });
    const voices = Array.from({ length: 32 }, () => ({ owner: 1, atS: 0 }));
    const sound = 'Rebana_dung';
    const limited = await page.evaluate(renderVoices, { sound, voices, seconds: 1 });
    const knee = await page.evaluate(renderVoices, { sound, voices, seconds: 1, limiter: false });
    row(`distortion of 32 identical ${sound} strokes at once (OfflineAudioContext)`, limited.distortionDb, 'dB', '', null,
        `peak ${limited.peak.toFixed(3)} for a sum of ${(limited.onePeak * 32).toFixed(1)}; the soft knee alone ${knee.distortionDb.toFixed(1)} dB, peak ${knee.peak.toFixed(3)}; what one gain per 5 ms cannot explain`);
    await page.browserContext().close();
  }
} finally {
  if (browser) await browser.close();
  app.proc.kill();
  yardstick.proc.kill();
}

const head = ['measure', 'figure', 'target', 'verdict', 'notes'];
const w = head.map((h, i) => Math.max(h.length, ...rows.map((r) => r[i].length)));
for (const r of [head, ...rows]) console.log(r.map((c, i) => (i === 4 ? c : c.padEnd(w[i]))).join('  ').trimEnd());
if (rows.some((r) => r[3] !== 'ok' && r[3] !== '')) console.log('some figures miss their targets (see "verdict")');
