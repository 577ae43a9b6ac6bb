// The browser build as a phone runs it, in headless Chromium: 915 x 412
// landscape at device scale 2.625, touch, a phone's user agent, and where
// a figure asks for it the CPU throttled 4x or the network at "Fast 3G"
// (page and service worker alike). Each figure is printed beside its
// target:
//   - hidden 30 s mid-level with a finger following the notes: the score's
//     change, the strokes started in the first second back, the level's state;
//     a lesson hidden 8 s: how far it moved;
//   - the first pad touch on a fresh page whose sound starts suspended: how
//     soon a voice starts; Wake Lock requests during a level and a lesson;
//   - Fast 3G, empty cache: the first frame after navigation, the bytes
//     before it, how long after the main menu first shows the pads' sounds
//     are there; after one visit, a new launch's first frame;
//   - CPU 4x: the intro's painted frames of 153; a Hard level while touching,
//     painted frames per second and the gap between paints (p99);
//   - versions: a release served while the old one runs, three trials with
//     the new wasm's first request dropped and three from a host that sends
//     max-age=600: loads that mixed two versions, reloads until the new
//     version ran, old caches left;
//   - the renderer's memory after all 11 lessons played 4 s each, above the
//     main menu's, and whether a left lesson's video was let go; a walk
//     through every screen: the decoded pictures' bytes held on each, and
//     the renderer's memory after it;
//   - CPU 4x: a lesson played along with through a fake microphone: the
//     page's main thread busy with the play along off and on, the lesson's
//     paints and the app's sound's underruns in each.
//   node bench/web_phone.mjs [SITE_DIR] [--only PART,...] [--budget PIXELS]
//   (default build-web/site; parts: lifecycle, network, smooth, versions,
//   memory, listen (TABUH_NATIVE_BUILD: the native build that makes its
//   recording, default build/); --budget: the canvas's pixel budget instead of the page's own)
// Needs frontends/web/page/'s npm packages (npm ci there) and /usr/bin/chromium.
import { spawn, spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const argv = process.argv.slice(2);
const onlyAt = argv.indexOf('--only');
const only = onlyAt >= 0 ? argv.splice(onlyAt, 2)[1].split(',') : null;
const template = path.join(root, 'frontends/web/page/index.html'); // the page, before the build names its version
const budgetAt = argv.indexOf('--budget');
const budget = budgetAt >= 0 ? Number(argv.splice(budgetAt, 2)[1]) : null;
let site = path.resolve(argv[0] || path.join(root, 'build-web/site'));
// The release a built site names, for the copies of it the harness versions anew.
const releaseOf = (dir) => JSON.parse(fs.readFileSync(path.join(dir, 'version.json'), 'utf8')).release;
if (budget) {
  // A copy of the site whose canvas holds at most that many pixels, to choose the budget by.
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'tabuh-budget-'));
  fs.cpSync(site, copy, { recursive: true, filter: (p) => !p.includes(`${path.sep}videos`) });
  const main = path.join(copy, 'main.js');
  fs.writeFileSync(main, fs.readFileSync(main, 'utf8').replace(/const PIXEL_BUDGET = [^;]*;/, `const PIXEL_BUDGET = ${budget};`));
  spawnSync('python3', [path.join(root, 'scripts/web_version.py'), copy, template, releaseOf(site)], { stdio: 'inherit' });
  process.on('exit', () => fs.rmSync(copy, { recursive: true, force: true }));
  site = copy;
}
const require = createRequire(path.join(root, 'frontends/web/page/package.json'));
const puppeteerModule = await import(pathToFileURL(require.resolve('puppeteer-core')).href);
const puppeteer = puppeteerModule.default;
const FAST_3G = puppeteerModule.PredefinedNetworkConditions['Fast 3G'];

const PHONE = { width: 915, height: 412, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true, isLandscape: true };
const UA = 'Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Mobile Safari/537.36';
const pause = (ms) => new Promise((r) => setTimeout(r, ms));
const pct = (xs, p) => { const s = [...xs].sort((a, b) => a - b); return s.length ? s[Math.min(s.length - 1, Math.ceil(p * s.length) - 1)] : NaN; };
const median = (xs) => pct(xs, 0.5);

// ---- a static server of its own: keep-alive, and the faults a host may have ----

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.webp': 'image/webp', '.png': 'image/png', '.ogg': 'audio/ogg',
  '.webm': 'video/webm', '.mp4': 'video/mp4', '.woff2': 'font/woff2', '.txt': 'text/plain', '.vtt': 'text/vtt' };
function serve(dir) {
  const s = { dir, maxAge: 0, drop: null, dropped: 0 };
  s.server = http.createServer((req, res) => {
    const p = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (s.drop && s.drop(p)) {
      s.drop = null;
      ++s.dropped;
      req.socket.destroy(); // the request is lost on the way
      return;
    }
    const file = path.join(s.dir, p.endsWith('/') ? p + 'index.html' : p);
    if (!file.startsWith(s.dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    const body = fs.readFileSync(file);
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', 'Content-Length': body.length,
      'Cache-Control': s.maxAge ? `max-age=${s.maxAge}` : 'no-cache' });
    res.end(body);
  });
  return new Promise((resolve) => s.server.listen(0, () => { s.url = `http://localhost:${s.server.address().port}/`; resolve(s); }));
}

const args = ['--autoplay-policy=no-user-gesture-required'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
const rows = [];
function row(part, measure, value, target, ok) {
  rows.push([part, measure, value, target, ok === null ? '' : ok ? 'ok' : 'MISSES']);
  console.error(`  ${part}: ${measure}: ${value}`);
}

// A page in a context of its own (no cache or worker of another), as a phone.
async function phonePage(context, { cpu = 1, network = null, init = null } = {}) {
  const page = await context.newPage();
  await page.setUserAgent(UA);
  await page.setViewport(PHONE);
  if (init) await page.evaluateOnNewDocument(...[init].flat());
  const cdp = await page.target().createCDPSession();
  if (cpu > 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate: cpu });
  if (network) await page.emulateNetworkConditions(network);
  return page;
}
// The service worker's own requests at the same network speed, once it runs.
function throttleWorkers(context, network) {
  context.on('targetcreated', async (t) => {
    if (t.type() !== 'service_worker') return;
    try {
      const cdp = await t.createCDPSession();
      await cdp.send('Network.enable');
      await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: network.latency,
        downloadThroughput: network.download, uploadThroughput: network.upload });
    } catch (e) {
      // the worker ended meanwhile
    }
  });
}

// In the page before its scripts: voices started and Wake Lock requests
// counted, paints of the stage timed (each call of the page's painter),
// and optionally the sound's context suspended from the start, as a phone's is.
function instrument(suspended) {
  window.bench = { starts: [], locks: 0, paints: [] };
  if (suspended) {
    const Live = window.AudioContext;
    window.AudioContext = class extends Live {
      constructor(o) { super(o); this.suspend(); }
    };
  }
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...a) {
    window.bench.starts.push({ at: performance.now(), running: this.context.state === 'running' });
    return start.apply(this, a);
  };
  if (navigator.wakeLock) {
    const request = navigator.wakeLock.request.bind(navigator.wakeLock);
    navigator.wakeLock.request = (t) => { ++window.bench.locks; return request(t); };
  }
  let painter = null;
  Object.defineProperty(window, 'tabuhPainter', { configurable: true, get: () => painter, set: (p) => {
    painter = p;
    const paintList = p.paintList;
    p.paintList = function (...a) {
      window.bench.paints.push(performance.now());
      if (!window.tabuh || tabuh.UTF8ToString(tabuh._tabuh_screen()) === '') window.bench.introPaints = (window.bench.introPaints || 0) + 1;
      return paintList.apply(this, a);
    };
  } });
}
const { showScreen, buttonAt, follow, levelOf } = await import(pathToFileURL(path.join(root, 'frontends/web/page/test/page_views.mjs')).href);
const waitScreen = (page, name, timeout = 60000) =>
  page.waitForFunction((n) => window.tabuh && tabuh.UTF8ToString(tabuh._tabuh_screen()) === n, { timeout, polling: 50 }, name);
const playerOf = (page) => page.evaluate(() => {
  const t = tabuh.UTF8ToString(tabuh._tabuh_player());
  if (!t) return null;
  const [, paused, position] = t.split('\n')[0].split(' ').map(Number);
  return { paused: !!paused, position };
});
async function hideFor(page, ms) {
  const other = await page.browserContext().newPage();
  await other.bringToFront();
  await pause(ms);
  await page.bringToFront();
  await other.close();
}

// The site as scripts/web.sh serves it (gzip, validators, keep-alive).
async function serveSite(dir) {
  const port = await new Promise((resolve) => { const t = http.createServer().listen(0, () => { const p = t.address().port; t.close(() => resolve(p)); }); });
  const proc = spawn('python3', [path.join(root, 'scripts/web_serve.py'), dir, String(port)], { stdio: 'inherit' });
  for (let i = 0; i < 100; ++i) {
    const up = await new Promise((r) => http.get(`http://localhost:${port}/`, (res) => { res.resume(); r(true); }).on('error', () => r(false)));
    if (up) break;
    await pause(100);
  }
  return { url: `http://localhost:${port}/`, server: { close: () => proc.kill() } };
}
const app = await serveSite(site);
const part = (name) => !only || only.includes(name);
try {
  if (part('lifecycle')) {
    const context = await browser.createBrowserContext();
    const page = await phonePage(context, { init: [instrument, true] });
    await page.goto(app.url);
    await waitScreen(page, 'MainMenu');
    await showScreen(page, 'RebanaPadsA');
    await page.waitForFunction(() => tabuh.tabuhAudio.buffers.has('Rebana_dung'), { timeout: 30000 });
    const pad = await buttonAt(page, 'Rebana_dung');
    const at = await page.evaluate(() => performance.now());
    await page.touchscreen.tap(pad.x, pad.y);
    await pause(1000);
    const first = await page.evaluate((t) => window.bench.starts.filter((s) => s.at >= t && s.running).map((s) => s.at - t)[0], at);
    row('lifecycle', 'first pad touch, suspended context: a voice starts after', `${first === undefined ? 'never' : first.toFixed(0) + ' ms'}`, '<= 300 ms', first !== undefined && first <= 300);

    await showScreen(page, 'Hard_Icik');
    await page.evaluate(follow);
    await pause(5000);
    const before = await levelOf(page);
    await hideFor(page, 30000);
    const shownAt = await page.evaluate(() => performance.now());
    await pause(100);
    const after = await levelOf(page);
    await pause(900);
    const starts = await page.evaluate((t) => window.bench.starts.filter((s) => s.at >= t && s.at < t + 1000).length, shownAt);
    const still = await levelOf(page);
    await page.evaluate(() => { window.following = false; });
    row('lifecycle', 'hidden 30 s mid-level: score change', `${after.score - before.score} (${before.score} to ${after.score})`, 'within 100', Math.abs(after.score - before.score) <= 100);
    row('lifecycle', 'hidden 30 s mid-level: stroke starts in the first second back', `${starts}`, '<= 3', starts <= 3);
    row('lifecycle', 'hidden 30 s mid-level: the level', `${still.state}`, 'Playing', still.state === 'Playing');
    const levelLocks = await page.evaluate(() => window.bench.locks);
    row('lifecycle', 'Wake Lock requests during the level', `${levelLocks}`, '>= 1', levelLocks >= 1);

    await showScreen(page, 'MainMenu');
    await pause(300);
    const menuLocks = await page.evaluate(() => window.bench.locks);
    await showScreen(page, 'RebanaVideo');
    await page.waitForFunction(() => { const t = tabuh.UTF8ToString(tabuh._tabuh_player()); return t && t.split(' ')[1] === '0' && Number(t.split(' ')[2]) > 0.5; }, { timeout: 30000 });
    const lessonLocks = (await page.evaluate(() => window.bench.locks)) - menuLocks;
    const p0 = await playerOf(page);
    await hideFor(page, 8000);
    await pause(300);
    const p1 = await playerOf(page);
    row('lifecycle', 'a lesson hidden 8 s moves', `${(p1.position - p0.position).toFixed(2)} s (paused: ${p1.paused})`, '<= 0.5 s', p1.position - p0.position <= 0.5);
    row('lifecycle', 'Wake Lock requests during the lesson', `${lessonLocks}`, '>= 1', lessonLocks >= 1);
    await context.close();
  }

  if (part('network')) {
    const firsts = [], bytes = [], padsAfterMenu = [], launches = [];
    for (let trial = 0; trial < 3; ++trial) {
      const context = await browser.createBrowserContext();
      throttleWorkers(context, FAST_3G);
      const page = await phonePage(context, { network: FAST_3G, init: [instrument, false] });
      await page.goto(app.url);
      await page.waitForFunction(() => performance.getEntriesByName('tabuh-first-frame').length, { timeout: 120000, polling: 20 });
      await waitScreen(page, 'MainMenu', 120000);
      const menuAt = await page.evaluate(() => performance.now());
      await page.waitForFunction(() => ['Rebana_dung', 'Rebana_tak'].every((n) => tabuh.tabuhAudio.buffers.has(n)), { timeout: 120000, polling: 50 });
      const padsAt = await page.evaluate(() => performance.now());
      const f = await page.evaluate(() => {
        const first = performance.getEntriesByName('tabuh-first-frame')[0].startTime;
        const nav = performance.getEntriesByType('navigation')[0];
        let sum = nav.transferSize;
        for (const e of performance.getEntriesByType('resource')) if (e.responseEnd <= first) sum += e.transferSize;
        return { first, sum };
      });
      firsts.push(f.first);
      bytes.push(f.sum);
      padsAfterMenu.push(padsAt - menuAt);
      // The rest of the visit: the worker installs the version whole.
      await page.waitForFunction(async () => navigator.serviceWorker.controller ||
        (await caches.keys()).some((k) => !k.endsWith('meta')), { timeout: 300000, polling: 500 });
      await page.waitForFunction(async () => {
        for (const k of await caches.keys()) if (!k.endsWith('meta') && (await (await caches.open(k)).match('__whole__'))) return true;
        return false;
      }, { timeout: 300000, polling: 500 });
      await page.close();
      const again = await phonePage(context, { network: FAST_3G, init: [instrument, false] });
      await again.goto(app.url);
      await again.waitForFunction(() => performance.getEntriesByName('tabuh-first-frame').length, { timeout: 120000, polling: 20 });
      launches.push(await again.evaluate(() => performance.getEntriesByName('tabuh-first-frame')[0].startTime));
      await context.close();
    }
    row('network', 'Fast 3G, empty cache: first frame after navigation (median of 3)', `${(median(firsts) / 1000).toFixed(2)} s`, '<= 4 s', median(firsts) <= 4000);
    row('network', 'Fast 3G, empty cache: bytes before the first frame (median)', `${(median(bytes) / 1024).toFixed(0)} KB`, '<= 500 KB', median(bytes) <= 500 * 1024);
    row('network', "Fast 3G: the pads' sounds there after the main menu shows (median)", `${(median(padsAfterMenu) / 1000).toFixed(2)} s`, '<= 5 s', median(padsAfterMenu) <= 5000);
    row('network', 'Fast 3G after one visit: a new launch\'s first frame (median)', `${(median(launches) / 1000).toFixed(2)} s`, '<= 1.5 s', median(launches) <= 1500);
  }

  if (part('smooth')) {
    const context = await browser.createBrowserContext();
    const page = await phonePage(context, { init: [instrument, false] });
    // Warmed: the files come from the HTTP cache, so the intro's frames are all the CPU's.
    await page.goto(app.url);
    await waitScreen(page, 'MainMenu');
    const cdp = await page.target().createCDPSession();
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    const intro = [];
    for (let i = 0; i < 3; ++i) {
      await page.reload();
      await page.waitForFunction(() => window.tabuh, { timeout: 60000, polling: 20 });
      await waitScreen(page, 'MainMenu');
      intro.push(await page.evaluate(() => window.bench.introPaints || 0));
    }
    const canvas = await page.evaluate(() => `${document.getElementById('stage').width}x${document.getElementById('stage').height}`);
    row('smooth', `CPU 4x: the intro's paints of its 153 frames (median of 3; canvas ${canvas})`, `${median(intro)}`, '>= 140', median(intro) >= 140);
    await showScreen(page, 'Hard_Icik');
    await page.evaluate(follow);
    await pause(1000);
    await page.evaluate(() => { window.bench.paints = []; });
    await pause(10000);
    const paints = await page.evaluate(() => window.bench.paints);
    await page.evaluate(() => { window.following = false; });
    const gaps = paints.slice(1).map((t, i) => t - paints[i]);
    const rate = (paints.length - 1) / ((paints.at(-1) - paints[0]) / 1000);
    row('smooth', 'CPU 4x: a Hard level while touching, paints per second', `${rate.toFixed(1)}`, '>= 58', rate >= 58);
    row('smooth', 'CPU 4x: a Hard level while touching, the gap between paints p99', `${pct(gaps, 0.99).toFixed(1)} ms`, '<= 25 ms', pct(gaps, 0.99) <= 25);
    await context.close();
  }

  if (part('versions')) {
    // Two releases: the built site, and the same with its app marked as a
    // newer one (the JS sets a mark when it runs, the wasm carries it in a
    // custom section, the page's script too), each with its own version.
    const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tabuh-versions-'));
    const release = (name, mark) => {
      const dir = path.join(tmp, name);
      fs.cpSync(site, dir, { recursive: true, filter: (p) => !p.includes(`${path.sep}videos`) });
      if (mark) {
        fs.appendFileSync(path.join(dir, 'tabuh-web.js'), `\nglobalThis.tabuhRelease = '${mark}';\n`);
        fs.appendFileSync(path.join(dir, 'main.js'), `\nwindow.tabuhPageRelease = '${mark}';\n`);
        const label = Buffer.from('release'), payload = Buffer.from(mark);
        const body = Buffer.concat([Buffer.from([label.length]), label, payload]);
        fs.appendFileSync(path.join(dir, 'tabuh-web.wasm'), Buffer.concat([Buffer.from([0, body.length]), body]));
      }
      const r = spawn('python3', [path.join(root, 'scripts/web_version.py'), dir, template, releaseOf(site)], { stdio: 'inherit' });
      return new Promise((resolve) => r.on('exit', () => resolve({ dir, version: JSON.parse(fs.readFileSync(path.join(dir, 'version.json'))).version })));
    };
    const oldOne = await release('old', null), newOne = await release('new', 'new');
    // What a load ran: the page's script, the app's JS and its wasm, and the version it asked for.
    const watchWasm = () => {
      const mark = (m) => { const s = WebAssembly.Module.customSections(m, 'release'); window.tabuhWasmRelease = s.length ? new TextDecoder().decode(s[0]) : 'old'; };
      const streaming = WebAssembly.instantiateStreaming;
      WebAssembly.instantiateStreaming = async (...a) => { const r = await streaming(...a); mark(r.module); return r; };
      const plain = WebAssembly.instantiate;
      WebAssembly.instantiate = async (...a) => { const r = await plain(...a); if (r.module) mark(r.module); return r; };
    };
    const ran = (page) => page.evaluate(() => {
      const asked = performance.getEntriesByType('resource').map((e) => e.name).find((n) => /tabuh-web\.js\?v=/.test(n));
      return { page: window.tabuhPageRelease || 'old', js: globalThis.tabuhRelease || 'old', wasm: window.tabuhWasmRelease || 'none',
               asked: asked ? new URL(asked).searchParams.get('v') : '' };
    });
    for (const mode of ['dropped wasm', 'max-age=600']) {
      let mixed = 0, loads = 0, dropped = 0, reloadsToNew = [], leftOver = [];
      for (let trial = 0; trial < 3; ++trial) {
        const host = await serve(oldOne.dir);
        host.maxAge = mode === 'max-age=600' ? 600 : 0;
        const context = await browser.createBrowserContext();
        const page = await phonePage(context, { init: watchWasm });
        await page.goto(host.url);
        await waitScreen(page, 'MainMenu');
        await page.waitForFunction(async () => {
          for (const k of await caches.keys()) if (!k.endsWith('meta') && (await (await caches.open(k)).match('__whole__'))) return true;
          return false;
        }, { timeout: 120000, polling: 200 });
        // The release.
        host.dir = newOne.dir;
        if (mode === 'dropped wasm') host.drop = (p) => p.endsWith('/tabuh-web.wasm');
        let reached = null;
        for (let reload = 1; reload <= 4; ++reload) {
          await page.reload();
          await waitScreen(page, 'MainMenu');
          const r = await ran(page);
          ++loads;
          const want = r.asked === newOne.version ? 'new' : r.asked === oldOne.version ? 'old' : '?';
          if (!(r.page === want && r.js === want && r.wasm === want)) ++mixed;
          if (want === 'new' && reached === null) reached = reload;
          await pause(3000); // the worker's look for a newer version, in the background
        }
        reloadsToNew.push(reached === null ? Infinity : reached);
        leftOver.push((await page.evaluate(() => caches.keys())).filter((k) => !k.endsWith('meta')).length - 1);
        dropped += host.dropped;
        await context.close();
        host.server.close();
      }
      row('versions', `${mode}: loads that mixed two versions (3 trials, 4 reloads each)`,
          `${mixed} of ${loads}${mode === 'dropped wasm' ? ` (${dropped} wasm requests dropped)` : ''}`, '0', mixed === 0);
      row('versions', `${mode}: reloads until the new version ran (each trial)`, reloadsToNew.join(', '), '<= 2', reloadsToNew.every((n) => n <= 2));
      row('versions', `${mode}: old versions' caches left`, leftOver.join(', '), '0', leftOver.every((n) => n === 0));
    }
    fs.rmSync(tmp, { recursive: true, force: true });
  }

  if (part('memory')) {
    const context = await browser.createBrowserContext();
    const page = await phonePage(context, { init: [instrument, false] });
    await page.goto(app.url);
    await waitScreen(page, 'MainMenu');
    await page.waitForFunction(() => tabuh.tabuhAudio.buffers.size >= 16, { timeout: 30000 });
    await pause(2000);
    // The renderer's whole memory (its process's resident set), as the system sees it.
    const rendererKb = async () => {
      const parent = new Map();
      for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
        try {
          const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
          parent.set(Number(pid), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
        } catch (e) {
          // gone meanwhile
        }
      }
      const top = browser.process().pid;
      const under = (pid) => { for (let p = pid; p > 1; p = parent.get(p)) if (p === top) return true; return false; };
      let kb = 0;
      for (const pid of parent.keys()) {
        if (!under(pid)) continue;
        try {
          if (!fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=renderer')) continue;
          kb = Math.max(kb, Number(/VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'))[1]));
        } catch (e) {
          // gone meanwhile
        }
      }
      return kb;
    };
    const gcCdp = await page.target().createCDPSession();
    const settled = async () => {
      await gcCdp.send('HeapProfiler.collectGarbage'); // what a phone's memory pressure would free
      await pause(1000);
      return rendererKb();
    };
    const menu = await settled();
    const lessons = (await page.evaluate(() => tabuh.UTF8ToString(tabuh._tabuh_screen_names()))).split('\n').filter((n) => n.endsWith('Video'));
    let kept = 0; // lessons whose media the page still held after their screen was left
    for (const l of lessons) {
      await showScreen(page, l);
      await page.waitForFunction(() => { const t = tabuh.UTF8ToString(tabuh._tabuh_player()); return t && Number(t.split(' ')[2]) > 0.3; }, { timeout: 60000 }).catch(() => {});
      await pause(4000);
      await showScreen(page, 'MainMenu');
      await pause(300);
      if (await page.evaluate(() => !!tabuhVideo.url || tabuhVideo.element.hasAttribute('src'))) ++kept;
    }
    await pause(2000);
    const end = await settled();
    row('memory', `renderer's resident memory after all ${lessons.length} lessons played 4 s each, above the main menu's (${(menu / 1024).toFixed(0)} MB), after a GC`, `${((end - menu) / 1024).toFixed(0)} MB`, '<= 250 MB', end - menu <= 250 * 1024);
    row('memory', 'lessons whose video the page still held once their screen was left', `${kept} of ${lessons.length}`, '0', kept === 0);
    // Every screen in turn: the decoded pictures' bytes held, against all of them decoded.
    const screens = (await page.evaluate(() => tabuh.UTF8ToString(tabuh._tabuh_screen_names()))).trim().split('\n');
    const held = [];
    for (const s of screens) {
      await showScreen(page, s);
      await pause(400);
      held.push(await page.evaluate(() => tabuhPictures.heldBytes()));
    }
    await showScreen(page, 'MainMenu');
    // Every picture decoded as the page decodes it, one at a time, each closed at once.
    const all = await page.evaluate(async () => {
      let bytes = 0, count = 0;
      for (const [n, file] of tabuhPictures.files) {
        const p = await tabuhPictures.decodeFile(n, file);
        bytes += p.width * p.height * 4;
        ++count;
        p.close();
      }
      return { bytes, count };
    });
    const mb = (b) => (b / 1e6).toFixed(1);
    row('memory', `a walk through all ${screens.length} screens: decoded pictures' bytes held, median / most (all ${all.count} decoded: ${mb(all.bytes)} MB)`,
        `${mb(median(held))} / ${mb(Math.max(...held))} MB`, '< all', Math.max(...held) < all.bytes);
    const walked = await settled();
    row('memory', `renderer's resident memory after that walk, above the main menu's, after a GC`, `${((walked - menu) / 1024).toFixed(0)} MB`, '<= 250 MB', walked - menu <= 250 * 1024);
    await context.close();
  }

  if (part('listen')) {
    // A lesson at CPU 4x with its bar hidden, in a browser whose fake
    // microphone plays a recording of the lesson's pattern: 7 s windows
    // with the play along off, on, off and on again, all before the first
    // pass is judged (its marks would change the picture). Each window: the
    // time the page's thread spends in the app's animation frames (the
    // listening runs in them) and in queueing the microphone's messages,
    // the whole thread busy (CDP Performance.getMetrics' TaskDuration, which
    // the machine's other work makes noisy), the paints per second and the
    // gap p99, and the app's sound's glitches: the context's underruns
    // (AudioContext.playbackStats) and how far its clock fell behind the
    // page's (getOutputTimestamp).
    const nativeBuild = process.env.TABUH_NATIVE_BUILD || path.join(root, 'build');
    const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tabuh-listen-'));
    const take = path.join(tmp, 'take.wav');
    spawnSync(path.join(nativeBuild, 'tabuh-listen-corpus'), ['--lesson', path.join(nativeBuild, 'assets/videos/Jidor.notes'),
      path.join(nativeBuild, 'assets/sounds'), take, '20']);
    const fakeMic = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true,
      args: [...args, '--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream', `--use-file-for-fake-audio-capture=${take}`] });
    // The time spent in animation frames' callbacks, summed.
    const timeFrames = () => {
      window.frameMs = 0;
      const raf = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (cb) => raf((t) => {
        const s = performance.now();
        try {
          cb(t);
        } finally {
          window.frameMs += performance.now() - s;
        }
      });
    };
    try {
      const context = await fakeMic.createBrowserContext();
      const page = await phonePage(context, { init: [instrument, false] });
      await page.evaluateOnNewDocument(timeFrames);
      await page.goto(app.url);
      await waitScreen(page, 'MainMenu');
      await page.waitForFunction(() => tabuh.tabuhAudio.buffers.size >= 16, { timeout: 60000 });
      await page.evaluate(() => {
        window.micMs = 0;
        const ring = tabuhMicrophone.ring, write = ring.write.bind(ring);
        ring.write = (b) => {
          const s = performance.now();
          write(b);
          window.micMs += performance.now() - s;
        };
      });
      const cdp = await page.target().createCDPSession();
      await cdp.send('Performance.enable');
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
      await showScreen(page, 'JidorVideo'); // its first pass is judged 46 s in: four windows and the changes between fit before it
      await page.waitForFunction(() => { const t = tabuh.UTF8ToString(tabuh._tabuh_player()); return t && Number(t.split(' ')[2]) > 0.5; }, { timeout: 60000 });
      const { control } = await import(pathToFileURL(path.join(root, 'frontends/web/page/test/page_views.mjs')).href);
      const busy = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
      const sample = () => page.evaluate(() => {
        const c = tabuh.tabuhAudio.ctx, t = c.getOutputTimestamp(), s = c.playbackStats;
        return { ctx: t.contextTime, page: t.performanceTime, underruns: s ? s.underrunEvents : NaN, underrunS: s ? s.underrunDuration : NaN,
                 frameMs: window.frameMs, micMs: window.micMs, at: performance.now() };
      });
      const along = () => page.evaluate(() => JSON.parse(tabuh.UTF8ToString(tabuh._tabuh_play_along())).state);
      const barShown = () => page.evaluate(() => tabuh.UTF8ToString(tabuh._tabuh_player()).startsWith('1'));
      const toggle = async () => {
        const c = await page.evaluate(() => ({ x: innerWidth / 2, y: innerHeight / 2 }));
        await page.touchscreen.tap(c.x, c.y - 40); // the bar shows
        await pause(400);
        const at = await control(page, 'PlayAlong');
        if (at) await page.touchscreen.tap(at.x, at.y);
      };
      const windows = [];
      for (const listening of [false, true, false, true]) {
        if (listening !== ((await along()) === 'on')) await toggle();
        for (let i = 0; i < 100 && (await barShown()); ++i) await pause(100); // the bar hides again, untouched
        const state = await along();
        await page.evaluate(() => { window.bench.paints = []; });
        const b0 = await busy(), a0 = await sample();
        await pause(7000);
        const b1 = await busy(), a1 = await sample();
        const s = (a1.at - a0.at) / 1000;
        const paints = await page.evaluate(() => window.bench.paints);
        const gaps = paints.slice(1).map((t, i) => t - paints[i]);
        windows.push({ listening, state, busy: (b1 - b0) / s, frames: (a1.frameMs - a0.frameMs) / 1000 / s, mic: (a1.micMs - a0.micMs) / 1000 / s,
          rate: (paints.length - 1) / ((paints.at(-1) - paints[0]) / 1000), gap: pct(gaps, 0.99),
          behind: (a1.page - a0.page) - (a1.ctx - a0.ctx) * 1000, underruns: a1.underruns - a0.underruns });
      }
      const dropped = await page.evaluate(() => tabuhMicrophone.dropped);
      const off = windows.filter((w) => !w.listening), on = windows.filter((w) => w.listening);
      const mean = (ws, k) => ws.reduce((a, w) => a + w[k], 0) / ws.length;
      const cost = mean(on, 'frames') + mean(on, 'mic') - mean(off, 'frames') - mean(off, 'mic');
      const each = (k, f) => windows.map((w) => `${w.listening ? 'on' : 'off'} ${f(w[k])}`).join(', ');
      const share = (v) => `${(100 * v).toFixed(1)} %`;
      row('listen', `CPU 4x: a lesson played along with, the page's thread in the app's frames and the microphone's messages (7 s windows: ${each('frames', share)}; messages ${each('mic', share)})`,
        `+${share(cost)} (${dropped} frames dropped; states ${windows.map((w) => w.state).join(', ')})`, '<= 5 %', cost <= 0.05 && on.every((w) => w.state === 'on'));
      row('listen', `CPU 4x: the same, the whole thread busy (${each('busy', share)})`, `${share(mean(on, 'busy') - mean(off, 'busy'))}`, '', null);
      row('listen', `CPU 4x: the lesson's paints per second / gap p99 (${each('rate', (v) => v.toFixed(1))}; ${each('gap', (v) => v.toFixed(1) + ' ms')})`,
        `${mean(on, 'rate').toFixed(1)} / ${mean(on, 'gap').toFixed(1)} ms on, ${mean(off, 'rate').toFixed(1)} / ${mean(off, 'gap').toFixed(1)} ms off`,
        'unchanged', Math.abs(mean(on, 'rate') - mean(off, 'rate')) <= 1);
      row('listen', `CPU 4x: the app's sound's underruns (${each('underruns', (v) => `${v}`)}), its clock behind the page's (${each('behind', (v) => v.toFixed(1) + ' ms')})`,
        `${on.reduce((a, w) => a + w.underruns, 0)} listening, ${off.reduce((a, w) => a + w.underruns, 0)} not`, '0', on.every((w) => w.underruns === 0));
      await context.close();
    } finally {
      await fakeMic.close();
      fs.rmSync(tmp, { recursive: true, force: true });
    }
  }
} finally {
  await browser.close();
  app.server.close();
}
console.log('| part | measure | value | target | |');
console.log('|---|---|---|---|---|');
for (const r of rows) console.log(`| ${r.join(' | ')} |`);
