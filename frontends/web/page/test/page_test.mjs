// The browser build in headless Chromium, in real time with touch, at a
// phone's and a tablet's size: it starts, a touch walks the menus, two pads
// touched at once both sound, Back is consumed after the intro and leaves
// the page during it, a lesson plays with its bar (pause, seeks by the
// buttons and by a drag, volume, mute, captions, full screen, the bar
// hiding while it plays; leaving stops it), the exit leaves the page, and a start-up asset that
// fails to load is named on the page; after one visit it works offline.
// Full screen, once left, is asked again on the next touch. A picture no
// near screen shows is let go, and decoded again before its screen shows.
// The page asks for animation frames only while something moves. Its
// sound, rendered offline: a lone stroke is the exact sum, a stop fades
// out over 5 ms, many strokes at once are limited without distortion.
// Play along with a lesson through a fake microphone: the passes judged as
// the test driver judges the same recording, and a refused microphone.
//   node frontends/web/page/test/page_test.mjs SITE_DIR [SCREENSHOT_DIR]
// (TABUH_NATIVE_BUILD: the native build whose tabuh-sim and
// tabuh-listen-corpus the play along checks use; default build/.)
// Exits 1 on any failure, listing them.
import puppeteer from 'puppeteer-core';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { renderVoices } from './offline_audio.mjs';
import { playAlongChecks } from './page_play_along.mjs';
import { buttonAt, control, follow, levelOf, player, showScreen } from './page_views.mjs';

const site = process.argv[2];
const shots = process.argv[3] || path.join(site, '..', '..', 'build-web-shots');
const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../../..');
const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
}

// The site holds what is served and nothing else: no build files, no test
// driver, no link that leads out of it.
{
  const found = [];
  const walkDir = (dir) => {
    for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
      const p = path.join(dir, e.name);
      if (e.isSymbolicLink()) found.push(`${p} (a link)`);
      else if (e.isDirectory()) walkDir(p);
      else if (/^(CMakeCache\.txt|Makefile|cmake_install\.cmake|compile_commands\.json)$|\.(a|o|cmake)$|sim/.test(e.name)) found.push(p);
    }
  };
  walkDir(site);
  check(found.length === 0 && fs.existsSync(path.join(site, 'index.html')),
        `the site folder holds only what is served (${found.length ? found.slice(0, 5).join(', ') : 'nothing else'})`);
}

const port = await new Promise((resolve) => {
  const s = net.createServer().listen(0, () => { const p = s.address().port; s.close(() => resolve(p)); });
});
const server = spawn('python3', [path.join(root, 'scripts/web_serve.py'), site, String(port)], { stdio: 'inherit' });
const url = `http://localhost:${port}/`;
fs.mkdirSync(shots, { recursive: true });
for (let i = 0; i < 100; ++i) {
  const up = await new Promise((r) => { const c = net.connect(port, 'localhost', () => { c.end(); r(true); }).on('error', () => r(false)); });
  if (up) break;
  await new Promise((r) => setTimeout(r, 100));
}

const args = ['--autoplay-policy=no-user-gesture-required'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
const sizes = [
  { name: 'phone', width: 915, height: 412, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true, isLandscape: true },
  { name: 'tablet', width: 1180, height: 820, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true },
];
const pause = (ms) => new Promise((r) => setTimeout(r, ms));
// Polls until cond() holds or the bound passes; what a slow machine needs instead of a fixed wait.
async function until(cond, boundMs = 10000) {
  const end = Date.now() + boundMs;
  while (!(await cond()) && Date.now() < end) await pause(50);
  return cond();
}

// A new page in a browser context of its own: no service worker or cache of an earlier page.
// init: run in the page before its own scripts.
async function open(size, intercept, init) {
  const page = await (await browser.createBrowserContext()).newPage();
  await page.setViewport(size);
  if (init) await page.evaluateOnNewDocument(init);
  if (intercept) {
    await page.setRequestInterception(true);
    page.on('request', intercept);
  }
  await page.goto('about:blank');
  await page.goto(url, { waitUntil: 'load' });
  return page;
}
const screen = (page) => page.evaluate(() => (window.tabuh ? tabuh.UTF8ToString(tabuh._tabuh_screen()) : null));
async function waitScreen(page, name) {
  try {
    await page.waitForFunction((n) => window.tabuh && tabuh.UTF8ToString(tabuh._tabuh_screen()) === n, { timeout: 10000 }, name);
    return true;
  } catch {
    return false;
  }
}
async function tap(page, role) {
  const at = await buttonAt(page, role);
  if (!at) throw new Error(`no button ${role} on ${await screen(page)}`);
  await page.touchscreen.tap(at.x, at.y);
  await pause(100);
}
// Back to the main menu, by the home and back buttons or the Back key.
async function home(page) {
  for (let i = 0; i < 8 && (await screen(page)) !== 'MainMenu'; ++i) {
    if (process.env.TABUH_TEST_TRACE) console.log("  home from", await screen(page));
    if (await buttonAt(page, 'home')) await tap(page, 'home');
    else if (await buttonAt(page, 'back')) await tap(page, 'back');
    else await page.evaluate(() => history.back());
    await pause(300);
  }
}
// What the lesson's <video> element and the page's side of the player say.
function element(page) {
  return page.evaluate(() => {
    const v = tabuhVideo.element;
    return { at: v.currentTime, duration: v.duration, volume: v.volume, muted: v.muted, paused: v.paused,
             captions: tabuhVideo.status().captionsVisible };
  });
}
async function walk(page, roles) {
  for (const r of roles) await tap(page, r);
}

// Counts the animation frames the page asks for from now on (the app's own, through requestAnimationFrame).
function countFrames(page) {
  return page.evaluate(() => {
    if (!window.framesAsked) {
      window.framesAsked = 0;
      const raf = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (cb) => { ++window.framesAsked; return raf(cb); };
    }
    window.framesAsked = 0;
  });
}
const framesAsked = (page) => page.evaluate(() => window.framesAsked);

// Put in a page before its scripts: its AudioContext starts suspended, as
// a phone's does until a touch; each voice's start is noted with the page's
// time and whether the context ran; each Wake Lock request is counted.
function phoneLike() {
  const Live = window.AudioContext;
  window.AudioContext = class extends Live {
    constructor(options) {
      super(options);
      this.suspend();
    }
  };
  window.voiceStarts = [];
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    window.voiceStarts.push({ at: performance.now(), running: this.context.state === 'running' });
    return start.apply(this, args);
  };
  window.wakeLocks = 0;
  if (navigator.wakeLock) {
    const request = navigator.wakeLock.request.bind(navigator.wakeLock);
    navigator.wakeLock.request = (type) => {
      ++window.wakeLocks;
      return request(type);
    };
  }
}
// Hides the page for ms (another tab in front), then shows it again.
async function hideFor(page, ms, whileHidden = async () => {}) {
  const other = await page.browserContext().newPage();
  await other.bringToFront();
  const hidden = await page.evaluate(() => document.visibilityState);
  await pause(ms);
  const seen = await whileHidden();
  await page.bringToFront();
  await other.close();
  return { hidden, seen };
}


try {
  // A phone's page life: hidden, the app stands still and is silent, and
  // goes on where it stood when shown; the first touch on a suspended
  // context sounds; the screen is kept awake while a level or a lesson plays.
  {
    const n = 'phone';
    let page = await open(sizes[0], null, phoneLike);
    await page.waitForFunction(() => window.tabuh, { timeout: 20000 });
    await pause(500);
    const { hidden, seen } = await hideFor(page, 4000, () => page.evaluate(() => ({
      screen: tabuh.UTF8ToString(tabuh._tabuh_screen()) })));
    check(hidden === 'hidden' && seen.screen === '', `${n}: hidden 4 s in the intro, the intro stands still (${hidden}, on "${seen.screen}")`);
    check(await waitScreen(page, 'MainMenu'), `${n}: shown again, the intro goes on to the main menu`);
    // The first pad touch on a context that starts suspended sounds at once.
    await showScreen(page, 'RebanaPadsA');
    await page.waitForFunction(() => tabuh.tabuhAudio.buffers.size >= 16, { timeout: 10000 }).catch(() => {});
    const state = await page.evaluate(() => tabuh.tabuhAudio.ctx.state);
    const pad = await buttonAt(page, 'Rebana_dung');
    const tapAt = await page.evaluate(() => performance.now());
    await page.touchscreen.tap(pad.x, pad.y);
    await until(() => page.evaluate(() => window.voiceStarts.some((v) => v.running)), 2000);
    const first = await page.evaluate((t) => window.voiceStarts.filter((v) => v.at >= t && v.running).map((v) => v.at - t), tapAt);
    check(state === 'suspended' && first.length === 1 && first[0] < 300,
          `${n}: the first pad touch on a suspended context sounds (${state}; ${first.map((t) => t.toFixed(0)).join(', ')} ms after the touch)`);

    // A level hidden mid-play goes on as it stood: no notes, strokes or score piled up.
    await showScreen(page, 'MainMenu');
    await walk(page, ['game', 'Hard', 'Icik']);
    check(await waitScreen(page, 'Hard_Icik'), `${n}: touches reach a Hard level`);
    await page.evaluate(follow);
    await pause(3000);
    const before = await levelOf(page);
    const away = await hideFor(page, 6000, () => page.evaluate(() => ({ audio: tabuh.tabuhAudio.ctx.state, level: tabuh.UTF8ToString(tabuh._tabuh_level()).split(' ').slice(0, 2).join(' ') })));
    const shownAt = await page.evaluate(() => performance.now());
    await pause(100);
    const after = await levelOf(page);
    await pause(900);
    const starts = await page.evaluate((t) => window.voiceStarts.filter((v) => v.at >= t).map((v) => v.at - t), shownAt);
    const audioBack = await page.evaluate(() => tabuh.tabuhAudio.ctx.state);
    check(away.seen.audio === 'suspended' && audioBack === 'running', `${n}: the sound is suspended while hidden and runs again when shown (${away.seen.audio}, ${audioBack})`);
    check(after.state === 'Playing' && Math.abs(after.score - before.score) <= 100 && after.notes <= before.notes + 3,
          `${n}: a level hidden 6 s goes on where it stood (${JSON.stringify(before)}, then ${JSON.stringify(after)})`);
    check(starts.filter((t) => t < 1000).length <= 3, `${n}: at most 3 strokes start in the first second back (${starts.length})`);
    await page.evaluate(() => { window.following = false; });
    const levelLocks = await page.evaluate(() => window.wakeLocks);
    check(levelLocks >= 1, `${n}: the screen is kept awake during a level (${levelLocks} Wake Lock requests)`);

    // A lesson hidden pauses where it was, and stays.
    await home(page);
    const atMenu = await page.evaluate(() => window.wakeLocks);
    await walk(page, ['videos', 'next', 'Rebana']);
    let p = null;
    await until(async () => { p = await player(page); return p && !p.paused && p.position > 0.5; }, 20000);
    const locksBefore = await page.evaluate(() => window.wakeLocks);
    const at = (await player(page)).position;
    await hideFor(page, 3000);
    await pause(500);
    p = await player(page);
    check(p && p.paused && Math.abs(p.position - at) <= 0.5, `${n}: a lesson hidden 3 s pauses and stays where it was (${at.toFixed(2)}, then ${p && p.position.toFixed(2)}, paused ${p && p.paused})`);
    check(locksBefore > atMenu, `${n}: the screen is kept awake during a lesson (${locksBefore - atMenu} Wake Lock requests)`);
    await page.browserContext().close();
  }

  // Full screen is asked on the first touch and, once lost, again on the
  // next touch; a mouse's user, once out of it, is left out of it.
  {
    const spy = () => {
      window.fullscreenAsked = 0;
      const ask = Element.prototype.requestFullscreen;
      Element.prototype.requestFullscreen = function (...args) {
        ++window.fullscreenAsked;
        return ask.apply(this, args);
      };
    };
    const state = (page) => page.evaluate(() => ({ asked: window.fullscreenAsked, full: !!document.fullscreenElement }));
    const out = (page) => page.evaluate(() => document.exitFullscreen().then(() => true, () => false));
    let page = await open(sizes[0], null, spy);
    check(await waitScreen(page, 'MainMenu'), 'full screen: the main menu');
    await page.touchscreen.tap(2, 2); // the letterbox's corner: no button
    const first = await until(async () => (await state(page)).full, 3000) && (await state(page));
    await out(page);
    const left = await until(async () => !(await state(page)).full, 3000) && (await state(page));
    await page.touchscreen.tap(2, 2);
    const again = await until(async () => (await state(page)).full, 3000) && (await state(page));
    await page.touchscreen.tap(2, 2);
    await pause(300);
    const still = await state(page);
    check(first && first.asked === 1 && first.full && left && again && again.asked === 2 && again.full && still.asked === 2,
          `full screen: asked on the first touch, again on the touch after it was left, not while it holds (${JSON.stringify([first, left, again, still])})`);
    await page.browserContext().close();

    page = await open({ width: 1280, height: 720 }, null, spy);
    check(await waitScreen(page, 'MainMenu'), 'full screen, a mouse: the main menu');
    await page.mouse.click(2, 2);
    await until(async () => (await state(page)).full, 3000);
    await out(page);
    await until(async () => !(await state(page)).full, 3000);
    await page.mouse.click(2, 2);
    await pause(300);
    const mouse = await state(page);
    check(mouse.asked === 1 && !mouse.full, `full screen, a mouse: asked once, not again after it was left (${JSON.stringify(mouse)})`);
    await page.browserContext().close();
  }

  // A picture no near screen shows is let go (closed), and decoded again
  // before a screen that shows it is first drawn: no paint lacks a picture
  // whose file the page holds.
  {
    const page = await open(sizes[0]);
    check(await waitScreen(page, 'MainMenu'), 'pictures: the main menu');
    // The lessons' ground: the lessons' first screen is one tap from the main menu.
    const ahead = await until(() => page.evaluate(() => tabuhPictures.decoded.has('bg_videos')), 10000);
    await page.evaluate(() => { window.heldGround = tabuhPictures.decoded.get('bg_videos'); });
    await showScreen(page, 'InfoPage2'); // two taps and more from the lessons
    const gone = await until(() => page.evaluate(() => !tabuhPictures.decoded.has('bg_videos') && window.heldGround.width === 0), 5000);
    const held = await page.evaluate(() => ({ pictures: tabuhPictures.decoded.size, files: tabuhPictures.files.size }));
    check(ahead && gone && held.pictures < held.files,
          `pictures: one a screen one tap away shows is decoded ahead, and let go two taps away (${JSON.stringify(held)} decoded of the files)`);
    await page.evaluate(() => {
      window.paints = [];
      const painter = tabuhPainter, paintList = painter.paintList;
      painter.paintList = function (items, w, h) {
        const shown = items.filter((i) => (i.kind === 'picture' || i.kind === 'ground') && i.asset).map((i) => i.asset);
        window.paints.push({ screen: tabuh.UTF8ToString(tabuh._tabuh_screen()), shown,
          lacking: shown.filter((n) => !this.pictures.has(n) && tabuhPictures.files.has(n)) });
        return paintList.call(this, items, w, h);
      };
    });
    await showScreen(page, 'VideoIntro'); // a jump: nothing decoded it ahead
    await until(() => page.evaluate(() => window.paints.some((p) => p.screen === 'VideoIntro')), 5000);
    const paints = await page.evaluate(() => window.paints);
    const firstThere = paints.find((p) => p.screen === 'VideoIntro');
    check(firstThere && firstThere.shown.includes('bg_videos') && paints.every((p) => p.lacking.length === 0),
          `pictures: a screen whose pictures were let go is first drawn with them (${JSON.stringify(firstThere)}; lacking ${paints.flatMap((p) => p.lacking).join(', ') || 'none'})`);
    await page.screenshot({ path: `${shots}/phone-redecoded.png` });
    await page.browserContext().close();
  }

  // The page's sound, rendered offline on the audio clock, against the exact sum of its voices.
  {
    const page = await open(sizes[0]);
    await page.waitForFunction(() => window.tabuh, { timeout: 20000 });
    const at = (n, atS = 0, owner = 1) => Array.from({ length: n }, () => ({ owner, atS }));
    const spaced = (n, everyS) => Array.from({ length: n }, (_, i) => ({ owner: 1, atS: i * everyS }));
    // exact: the output is the exact sum of the voices (with their fades);
    // else limited: never past the threshold, and at most that distortion.
    const cases = [
      { what: 'a lone stroke is the exact sum', voices: at(1), exact: true },
      { what: 'a stop fades the voice out over 5 ms', voices: at(1), stops: [{ atS: 0.03, owner: null }], exact: true },
      { what: 'a stop by owner fades only that owner\'s voice', voices: [...at(1, 0, 1), ...at(1, 0.3, 2)], stops: [{ atS: 0.35, owner: 1 }], exact: true },
      { what: 'a stop of all fades every voice', voices: [...at(1, 0, 1), ...at(1, 0.3, 2)], stops: [{ atS: 0.4, owner: null }], exact: true },
      { what: 'two strokes at once are limited, not bent', voices: at(2), maxDistortionDb: -40 },
      { what: '32 strokes at once are limited, not bent', voices: at(32), maxDistortionDb: -40 },
      { what: '32 strokes 0.5 ms apart are limited', voices: spaced(32, 0.0005), maxDistortionDb: -16 },
    ];
    for (const c of cases) {
      const r = await page.evaluate(renderVoices, { sound: 'Rebana_dung', seconds: 0.6, voices: c.voices, stops: c.stops || [] });
      if (c.exact) {
        check(r.maxError < 1e-4 && r.exactEnergy > 0, `sound: ${c.what} (largest difference ${r.maxError.toExponential(1)})`);
      } else {
        check(r.peak <= r.threshold + 1e-3 && r.distortionDb <= c.maxDistortionDb,
              `sound: ${c.what} (peak ${r.peak.toFixed(3)}, distortion ${r.distortionDb.toFixed(1)} dB)`);
      }
    }
    // A stopped voice's `ended` comes while the audio thread may still be
    // rendering the quantum its source stopped in (on a busy machine it
    // often is): its fade must hold to the end of that quantum. A chain of
    // identity wave shapers between the source and its gain makes each
    // quantum take long enough that `ended` mostly comes inside it; three
    // renders, each of which must be exact.
    const mids = [];
    for (let i = 0; i < 3; ++i) mids.push(await page.evaluate(async () => {
      const { WebAudio, FADE_S } = await import(new URL('web_audio.js', location.href).href);
      const rate = 48000, frames = 4800, stopAt = 1408, fade = Math.round(FADE_S * rate);
      const ctx = new OfflineAudioContext(1, frames, rate);
      const audio = new WebAudio(ctx);
      const sound = ctx.createBuffer(1, frames, rate);
      sound.getChannelData(0).fill(0.5);
      audio.add('bed', sound);
      audio.start(1, 'bed', 1);
      const v = audio.voices.get(1);
      v.source.disconnect();
      let last = v.source;
      for (let k = 0; k < 2000; ++k) {
        const shaper = ctx.createWaveShaper();
        shaper.curve = new Float32Array([-1, 1]);
        last.connect(shaper);
        last = shaper;
      }
      last.connect(v.gain);
      let endedAt = -1;
      const ended = v.source.onended;
      v.source.onended = () => { endedAt = Math.round(ctx.currentTime * rate); ended(); };
      ctx.suspend(stopAt / rate).then(() => { audio.stopAll(); ctx.resume(); });
      const out = (await ctx.startRendering()).getChannelData(0);
      let maxError = 0;
      for (let f = 0; f < frames; ++f) {
        const g = f < stopAt ? 1 : Math.max(0, 1 - (f - stopAt) / fade);
        maxError = Math.max(maxError, Math.abs(out[f] - 0.5 * g));
      }
      return { maxError, endedAt, lastQuantum: Math.floor((stopAt + fade) / 128) * 128 };
    }));
    const inside = mids.filter((m) => m.endedAt === m.lastQuantum).length;
    const worst = Math.max(...mids.map((m) => m.maxError));
    check(worst < 1e-4,
          `sound: a stopped voice's end, told while its last quantum renders, leaves its fade (largest difference ${worst.toExponential(1)}; told inside that quantum in ${inside} of ${mids.length} renders)`);
    // The next voice takes an ended voice's gain, faded to silence, and sounds at 1.
    const reuse = await page.evaluate(async () => {
      const { WebAudio, FADE_S } = await import(new URL('web_audio.js', location.href).href);
      const rate = 48000, frames = 9600, stopAt = 1408, nextAt = 4096, fade = Math.round(FADE_S * rate);
      const ctx = new OfflineAudioContext(1, frames, rate);
      const audio = new WebAudio(ctx);
      const sound = ctx.createBuffer(1, frames, rate);
      sound.getChannelData(0).fill(0.5);
      audio.add('bed', sound);
      audio.start(1, 'bed', 1);
      const first = audio.voices.get(1);
      const ended = new Promise((resolve) => {
        const handler = first.source.onended;
        first.source.onended = () => { handler(); resolve(); };
      });
      let same = false;
      ctx.suspend(stopAt / rate).then(() => { audio.stopAll(); ctx.resume(); });
      ctx.suspend(nextAt / rate).then(async () => {
        await ended; // the render waits here: the first voice's end is told by now
        audio.start(2, 'bed', 1);
        same = audio.voices.get(2).gain === first.gain;
        ctx.resume();
      });
      const out = (await ctx.startRendering()).getChannelData(0);
      let maxError = 0;
      for (let f = 0; f < frames; ++f) {
        const want = f >= nextAt ? 0.5 : f < stopAt ? 0.5 : 0.5 * Math.max(0, 1 - (f - stopAt) / fade);
        maxError = Math.max(maxError, Math.abs(out[f] - want));
      }
      return { maxError, same };
    });
    check(reuse.same && reuse.maxError < 1e-4,
          `sound: the next voice takes a stopped voice's gain and sounds at 1 (the same gain: ${reuse.same}; largest difference ${reuse.maxError.toExponential(1)})`);
    // Many voices whose sum stays under the threshold, though their peaks
    // together would not: the closest spacing whose sum, with nothing
    // limiting, stays where the soft knee is exact (under -2 dBFS).
    let under = null;
    for (const everyS of [0.003, 0.01, 0.03, 0.05, 0.1]) {
      const ask = { sound: 'Rebana_tak', seconds: 16 * everyS + 0.6, voices: spaced(16, everyS) };
      const knee = await page.evaluate(renderVoices, { ...ask, limiter: false });
      if (knee.peak < 0.79 && knee.onePeak * 2 > knee.threshold) {
        under = { everyS, r: await page.evaluate(renderVoices, ask) };
        break;
      }
    }
    check(under && under.r.maxError < 1e-4,
          `sound: 16 strokes whose sum stays under the threshold are the exact sum (${under ? `${under.everyS * 1000} ms apart, largest difference ${under.r.maxError.toExponential(1)}` : 'no spacing found'})`);
    // A level's song goes down under its own caught stroke and comes back; a pad's stroke leaves it.
    const duck = await page.evaluate(async () => {
      const { WebAudio, DUCK_DB } = await import(new URL('web_audio.js', location.href).href);
      const level = async (owner) => {
        const rate = 48000, ctx = new OfflineAudioContext(2, rate, rate);
        const audio = new WebAudio(ctx);
        const bed = ctx.createBuffer(2, rate, rate), hit = ctx.createBuffer(1, 480, rate);
        bed.getChannelData(0).fill(0.25);
        bed.getChannelData(1).fill(0.25);
        hit.getChannelData(0).fill(0.1);
        audio.add('song', bed);
        audio.add('hit', hit);
        audio.start(1, 'song', 1, true);
        ctx.suspend(0.1).then(() => { audio.start(2, 'hit', owner); ctx.resume(); });
        const out = (await ctx.startRendering()).getChannelData(0);
        return [out[Math.round(0.05 * rate)], out[Math.round(0.25 * rate)], out[Math.round(0.6 * rate)]];
      };
      return { db: DUCK_DB, own: await level(1), pad: await level(0) };
    });
    const low = 0.25 * Math.pow(10, duck.db / 20);
    check(Math.abs(duck.own[0] - 0.25) < 1e-4 && Math.abs(duck.own[1] - low) < 1e-3 && Math.abs(duck.own[2] - 0.25) < 1e-3,
          `sound: a level's song goes ${-duck.db} dB down under its own catch and comes back (${duck.own.map((v) => v.toFixed(4)).join(', ')})`);
    check(duck.pad.every((v) => Math.abs(v - 0.25) < 1e-4), `sound: a pad's stroke leaves the song as it is (${duck.pad.map((v) => v.toFixed(4)).join(', ')})`);
    await page.browserContext().close();
  }

  for (const size of sizes) {
    const n = size.name;
    // Back during the intro leaves the page, as the desktop app ends.
    let page = await open(size);
    await page.waitForFunction(() => window.tabuh, { timeout: 20000 });
    check((await screen(page)) === '', `${n}: the intro plays first`);
    await countFrames(page);
    await pause(500);
    const intro = await framesAsked(page);
    check(intro >= 5, `${n}: the intro asks for frames all along (${intro} in half a second)`);
    await page.evaluate(() => history.back());
    await until(() => page.url() === 'about:blank');
    check(page.url() === 'about:blank', `${n}: Back during the intro leaves the page (at ${page.url()})`);
    await page.browserContext().close();

    page = await open(size);
    await page.waitForFunction(() => window.tabuh, { timeout: 20000 });
    await pause(800);
    await page.screenshot({ path: `${shots}/${n}-intro.png` });
    check(await waitScreen(page, 'MainMenu'), `${n}: the intro hands over to the main menu`);
    await pause(200);
    await page.screenshot({ path: `${shots}/${n}-menu.png` });
    // A still menu asks for no animation frames; a touch asks for a few, to show it, then stops again.
    await countFrames(page);
    await pause(1000);
    const still = await framesAsked(page);
    check(still === 0, `${n}: a still menu asks for no frames (${still} in a second)`);
    await page.touchscreen.tap(2, 2); // the letterbox's corner, at both sizes: no button

    await pause(500);
    const touched = await framesAsked(page);
    await countFrames(page);
    await pause(500);
    const after = await framesAsked(page);
    check(touched >= 1 && touched <= 10 && after === 0, `${n}: a touch on the menu is drawn, then the page sleeps again (${touched}, then ${after})`);
    // Back after the intro is consumed: the page stays and the app goes on.
    await page.evaluate(() => history.back());
    await pause(500);
    check(page.url() === url && (await screen(page)) !== null, `${n}: Back after the intro is consumed (on ${await screen(page)})`);
    await page.evaluate(() => history.back());
    await pause(500);
    check(page.url() === url, `${n}: a second Back is consumed too`);
    if ((await screen(page)) !== 'MainMenu') await page.evaluate(() => history.back());
    await pause(300);

    // Escape, a desktop's Back, is consumed after the intro too.
    await page.keyboard.press('Escape');
    await pause(300);
    check(page.url() === url && (await screen(page)) !== null, `${n}: Escape after the intro is consumed (on ${await screen(page)})`);
    await home(page);

    // A touch walks to a pad screen, and two pads touched at once both sound.
    await walk(page, ['ensembles', 'next', 'page A', 'Rebana']);
    check(await waitScreen(page, 'RebanaPadsA'), `${n}: touches reach a pad screen`);
    await page.screenshot({ path: `${shots}/${n}-pads.png` });
    await page.evaluate(() => {
      const a = tabuh.tabuhAudio;
      window.peak = 0;
      const an = a.ctx.createAnalyser();
      an.fftSize = 2048;
      a.knee.connect(an);
      const buf = new Float32Array(an.fftSize);
      const look = () => {
        an.getFloatTimeDomainData(buf);
        for (const v of buf) window.peak = Math.max(window.peak, Math.abs(v));
        requestAnimationFrame(look);
      };
      look();
    });
    await page.waitForFunction(() => tabuh.tabuhAudio.buffers.size >= 16, { timeout: 10000 }).catch(() => {});
    const a = await buttonAt(page, 'Rebana_tak'), b = await buttonAt(page, 'Rebana_dung');
    const cdp = await page.target().createCDPSession();
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: a.x, y: a.y, id: 1 }, { x: b.x, y: b.y, id: 2 }] });
    const voices = await page.evaluate(() => [...tabuh.tabuhAudio.voices.values()].map((v) => v.source.buffer.duration));
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    check(voices.length === 2, `${n}: two pads touched at once start two voices (${voices.length})`);
    await until(() => page.evaluate(() => window.peak > 0.05), 5000);
    await pause(300);
    const peak = await page.evaluate(() => window.peak);
    check(peak > 0.05, `${n}: the pads are heard on the output (peak ${peak.toFixed(3)})`);
    check(peak <= 1.0, `${n}: two loud strokes together never pass full scale (peak ${peak.toFixed(3)})`);

    // A lone stroke plays at its own level, as the desktop's mixer plays it.
    await pause(1500);
    await page.evaluate(() => { window.peak = 0; });
    await page.touchscreen.tap(b.x, b.y);
    await until(() => page.evaluate(() => window.peak > 0.6), 5000);
    await pause(300);
    const [heard, own] = await page.evaluate(() => {
      const buf = tabuh.tabuhAudio.buffers.get('Rebana_dung');
      let p = 0;
      for (let c = 0; c < buf.numberOfChannels; ++c) for (const v of buf.getChannelData(c)) p = Math.max(p, Math.abs(v));
      return [window.peak, p];
    });
    check(own < 0.79 && Math.abs(heard - own) < 0.02, `${n}: a lone stroke is heard at its own level (${heard.toFixed(3)} of ${own.toFixed(3)})`);

    // A level played to a win by a second finger's drag under the falling
    // notes while a first finger rests on the screen: the latest touch steers.
    await home(page);
    await walk(page, ['game', 'Easy', 'Icik']);
    check(await waitScreen(page, 'Easy_D_Icik'), `${n}: touches reach a level`);
    const playing = page.evaluate(async () => {
      const c = document.getElementById('stage');
      const s = Math.min(c.clientWidth / 800, c.clientHeight / 480);
      const ox = (c.clientWidth - 800 * s) / 2, oy = (c.clientHeight - 480 * s) / 2;
      const level = () => {
        const lines = tabuh.UTF8ToString(tabuh._tabuh_level()).trim().split('\n');
        const [state, score, , , catcherW] = lines[0].split(' ');
        return { state, score: Number(score), catcherW: Number(catcherW), notes: lines.slice(1).map((l) => l.split(' ').map(Number)) };
      };
      const touch = (type, x, id = 8) => {
        const t = new Touch({ identifier: id, target: c, clientX: ox + x * s, clientY: oy + 400 * s });
        c.dispatchEvent(new PointerEvent(type, { pointerId: id, pointerType: 'touch', isPrimary: id === 7, bubbles: true,
                                                 clientX: t.clientX, clientY: t.clientY, button: type === 'pointermove' ? -1 : 0 }));
      };
      touch('pointerdown', 700, 7); // the first finger, held still far right
      touch('pointerdown', 50);
      const start = performance.now();
      let l = level();
      while (l.state === 'Playing' && performance.now() - start < 90000) {
        const low = l.notes.reduce((a, b) => (a && a[1] > b[1] ? a : b), null);
        if (low) touch('pointermove', low[0] + low[2] / 2 - l.catcherW / 2); // the catcher's left edge follows the finger
        await new Promise((r) => requestAnimationFrame(r));
        l = level();
      }
      touch('pointerup', 50);
      touch('pointerup', 700, 7);
      return l;
    });
    await pause(8000);
    await page.screenshot({ path: `${shots}/${n}-level-playing.png` });
    const result = await playing;
    check(result.state === 'Won' && result.score === 3500, `${n}: a level is won by a second finger's drags (${result.state}, ${result.score})`);
    await pause(300);
    await page.screenshot({ path: `${shots}/${n}-level-won.png` });

    // A lesson: fetched when its screen is entered, it plays; a tap shows
    // its bar, a tap on play/pause pauses it; leaving the screen stops it.
    await home(page);
    const before = await page.evaluate(() => performance.getEntriesByType('resource').filter((e) => e.name.includes('/videos/')).length);
    check(before === 0, `${n}: no lesson is fetched before its screen (${before})`);
    await walk(page, ['videos', 'next', 'Rebana']);
    check(await waitScreen(page, 'RebanaVideo'), `${n}: touches reach a lesson`);
    let p = null;
    await until(async () => { p = await player(page); return p && !p.paused && p.position > 0.5; }, 20000);
    check(p && !p.paused && p.position > 0.5 && p.duration > 10, `${n}: the lesson plays (${JSON.stringify(p)})`);
    const first = p ? p.position : 0;
    await countFrames(page);
    await pause(500);
    const playingFrames = await framesAsked(page);
    check(playingFrames >= 5, `${n}: a playing lesson asks for frames all along (${playingFrames} in half a second)`);
    await until(async () => { p = await player(page); return p && p.position > first + 0.3; });
    check(p && p.position > first + 0.3, `${n}: its position advances (${first} to ${p && p.position})`);
    const format = await page.evaluate(() => tabuhVideo.format && tabuhVideo.format.ext);
    check(format === '.webm', `${n}: the browser picked WebM (${format})`);
    // The other format, for browsers without VP9, plays here too.
    const mp4 = await page.evaluate(() => new Promise((resolve) => {
      const v = document.createElement('video');
      v.muted = true;
      v.onerror = () => resolve({ error: v.error && v.error.code });
      v.ontimeupdate = () => { if (v.currentTime > 0.2) resolve({ duration: v.duration, at: v.currentTime }); };
      v.src = 'assets/videos/Rebana.mp4';
      v.play().catch((e) => resolve({ error: e.message }));
    }));
    check(mp4.duration > 10 && mp4.at > 0.2, `${n}: the MP4 lesson plays too (${JSON.stringify(mp4)})`);
    if (p && !p.shown) {
      const c = await page.evaluate(() => ({ x: innerWidth / 2, y: innerHeight / 2 }));
      await page.touchscreen.tap(c.x, c.y - 40);
      await until(async () => (p = await player(page)) && p.shown, 3000);
    }
    check(p && p.shown, `${n}: the lesson's bar shows`);
    await page.screenshot({ path: `${shots}/${n}-lesson.png` });
    // The bar hides 3 s after the last touch while the lesson plays, and a
    // screenshot on a busy machine can take that long: shown again first if so.
    p = await player(page);
    if (p && !p.shown) {
      const c = await page.evaluate(() => ({ x: innerWidth / 2, y: innerHeight / 2 }));
      await page.touchscreen.tap(c.x, c.y - 40);
      await until(async () => (p = await player(page)) && p.shown, 3000);
    }
    await page.touchscreen.tap(p.at.x, p.at.y);
    await until(async () => (p = await player(page)) && p.paused, 3000);
    check(p && p.paused, `${n}: a tap on play/pause pauses the lesson`);
    const held = p.position;
    await pause(300);
    p = await player(page);
    check(p && p.paused && Math.abs(p.position - held) < 0.05, `${n}: paused, it stays where it is (${held}, ${p && p.position})`);

    // The rest of the bar, each control read back from the <video> element.
    const near = (a, b, by) => Math.abs(a - b) <= by;
    let e = await element(page);
    const from = e.at;
    const tapControl = async (name) => {
      const at = await control(page, name);
      if (!at) throw new Error(`${n}: no ${name} on the lesson's bar`);
      await page.touchscreen.tap(at.x, at.y);
    };
    const seekSteps = [
      { name: 'Forward', want: Math.min(from + 10, e.duration), what: 'forward 10 s' },
      { name: 'Back', want: from, what: 'back 10 s' },
      { name: 'Back', want: Math.max(0, from - 10), what: 'back 10 s again, held at the start' },
    ];
    for (const step of seekSteps) {
      await tapControl(step.name);
      await until(async () => near((e = await element(page)).at, step.want, 0.3), 3000);
      check(near(e.at, step.want, 0.3) && e.paused, `${n}: the bar's ${step.what} seeks to ${step.want.toFixed(1)} s (${e.at.toFixed(2)})`);
    }
    // A drag along the seek bar seeks where the finger lets go.
    const seek = await control(page, 'Seek');
    const drag = async (bar, fractions) => {
      const xs = fractions.map((f) => bar.zero + f * (bar.one - bar.zero));
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: xs[0], y: bar.y, id: 3 }] });
      for (const x of xs.slice(1)) {
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y: bar.y, id: 3 }] });
        await pause(60);
      }
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    };
    await drag(seek, [0.2, 0.3, 0.45, 0.6, 0.7]);
    const dragged = 0.7 * e.duration;
    await until(async () => near((e = await element(page)).at, dragged, 0.5), 3000);
    check(near(e.at, dragged, 0.5), `${n}: a drag along the seek bar seeks to ${dragged.toFixed(1)} s (${e.at.toFixed(2)})`);
    // The volume bar, and mute on and off.
    // The element's gain for 30 % of the slider, by the page's own curve.
    const gain30 = await page.evaluate(async () => (await import(new URL('web_video.js', location.href).href)).sliderGain(30));
    await drag(await control(page, 'Volume'), [0.9, 0.6, 0.3]);
    await until(async () => near((e = await element(page)).volume, gain30, 0.02), 3000);
    check(near(e.volume, gain30, 0.02), `${n}: a drag along the volume bar to 30 % sets the element's gain (${e.volume.toFixed(3)} for ${gain30.toFixed(3)})`);
    for (const muted of [true, false]) {
      await tapControl('Mute');
      await until(async () => (e = await element(page)).muted === muted, 3000);
      check(e.muted === muted && near(e.volume, gain30, 0.02), `${n}: mute turns ${muted ? 'on' : 'off'}, the volume kept (${e.muted}, ${e.volume.toFixed(3)})`);
    }
    // Captions off and on again.
    const captionsAt = e.captions;
    for (const shown of [!captionsAt, captionsAt]) {
      await tapControl('Captions');
      await until(async () => (e = await element(page)).captions === shown, 3000);
      check(e.captions === shown, `${n}: the captions button turns them ${shown ? 'on' : 'off'}`);
    }
    // Full screen: the player takes the whole stage, its bar grows with it; and back.
    const windowed = await control(page, 'PlayPause');
    await tapControl('FullScreen');
    await until(async () => (p = await player(page)) && p.full, 3000);
    const full = await control(page, 'PlayPause');
    check(p && p.full && full && full.y > windowed.y, `${n}: full screen covers the stage (play/pause from ${windowed.y.toFixed(0)} to ${full && full.y.toFixed(0)} px down)`);
    await page.screenshot({ path: `${shots}/${n}-lesson-full.png` });
    await tapControl('FullScreen');
    await until(async () => (p = await player(page)) && !p.full, 3000);
    const back = await control(page, 'PlayPause');
    check(p && !p.full && back && near(back.y, windowed.y, 1), `${n}: full screen off puts the player back`);
    // Playing and left alone, the bar hides; a tap on the picture shows it again.
    await tapControl('PlayPause');
    await until(async () => (p = await player(page)) && !p.paused, 3000);
    await until(async () => (p = await player(page)) && !p.shown, 8000);
    check(p && !p.paused && !p.shown, `${n}: the bar hides while the lesson plays untouched`);
    await page.screenshot({ path: `${shots}/${n}-lesson-bar-hidden.png` });
    const middle = await page.evaluate(() => ({ x: innerWidth / 2, y: innerHeight / 2 - 40 }));
    await page.touchscreen.tap(middle.x, middle.y);
    await until(async () => (p = await player(page)) && p.shown, 3000);
    check(p && p.shown && !p.paused, `${n}: a tap on the picture shows the bar again, still playing`);
    await tap(page, 'back');
    check(await until(async () => (await screen(page)) !== 'RebanaVideo'), `${n}: Back leaves the lesson`);
    const stopped = await page.evaluate(() => ({ player: tabuh.UTF8ToString(tabuh._tabuh_player()), paused: tabuhVideo.element.paused, src: tabuhVideo.element.getAttribute('src') }));
    check(stopped.player === '' && stopped.paused && stopped.src === null, `${n}: leaving the lesson stops it (${JSON.stringify(stopped)})`);

    // The exit, confirmed, leaves the page.
    await home(page);
    check((await screen(page)) === 'MainMenu', `${n}: back at the main menu`);
    await walk(page, ['exit']);
    check(await waitScreen(page, 'ExitConfirm'), `${n}: the exit asks first`);
    await tap(page, 'quit');
    await until(() => page.url() === 'about:blank');
    check(page.url() === 'about:blank', `${n}: quitting leaves the page (at ${page.url()})`);
    await page.browserContext().close();

    // A start-up asset that fails to load, or is not what it should be, is named on the page.
    for (const [file, reply, named, what] of [
      ['/assets/pictures/intro.pack', { status: 404, body: '' }, 'assets/pictures/intro.pack', 'a missing start-up asset'],
      ['/assets/pictures/intro.pack', { status: 200, body: 'TABUH-PICTURES 1\nlogo 99999\n\nRIFF' }, 'not a pack of pictures', 'a truncated pack of pictures'],
      ['/assets/pictures/intro.pack', { status: 200, body: 'GIF89a' }, 'not a pack of pictures', 'a pack that is none'],
      ['/assets/fonts/DejaVuSans.woff2', { status: 404, body: '' }, 'assets/fonts/DejaVuSans.woff2', 'a missing font'],
    ]) {
      page = await open(size, (req) => (new URL(req.url()).pathname.endsWith(file) ? req.respond(reply) : req.continue()));
      await page.waitForFunction(() => document.getElementById('message').textContent !== '', { timeout: 10000 }).catch(() => {});
      const said = await page.evaluate(() => document.getElementById('message').textContent);
      check(said.includes(named), `${n}: ${what} is named (${said})`);
      await page.browserContext().close();
    }
  }

  // Play along with a lesson through a fake microphone, allowed and refused, in browsers of their own.
  await playAlongChecks({
    nativeBuild: process.env.TABUH_NATIVE_BUILD || path.join(root, 'build'), shots, check, size: sizes[0], tap, waitScreen,
    launch: (extra) => puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args: [...args, ...extra] }),
    open: async (b, size, init) => {
      const page = await b.newPage();
      await page.setViewport(size);
      await page.evaluateOnNewDocument(init);
      await page.goto(url, { waitUntil: 'load' });
      return page;
    },
  }).catch((e) => check(false, `play along: ${e.message}`));

  // A phone held upright that cannot lock its orientation is asked to turn.
  let page = await open({ width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true });
  await page.waitForFunction(() => window.tabuh, { timeout: 20000 });
  const turn = await page.evaluate(() => getComputedStyle(document.getElementById('turn')).display);
  check(turn === 'flex', `upright phone: the "turn your phone" picture is shown (${turn})`);
  await page.browserContext().close();

  // A browser without WebAssembly gets one plain sentence.
  page = await (await browser.createBrowserContext()).newPage();
  await page.evaluateOnNewDocument(() => { delete window.WebAssembly; });
  await page.goto(url, { waitUntil: 'load' });
  await pause(500);
  const sentence = await page.evaluate(() => document.getElementById('message').textContent);
  check(/needs a browser with WebAssembly and Web Audio/.test(sentence), `no WebAssembly: a plain sentence (${sentence})`);
  await page.browserContext().close();

  // Once the service worker is installed, the app reloads and works with the network off.
  const context = await browser.createBrowserContext();
  page = await context.newPage();
  await page.setViewport(sizes[0]);
  await page.goto(url, { waitUntil: 'load' });
  const cached = await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    for (let i = 0; i < 200 && !navigator.serviceWorker.controller; ++i) await new Promise((r) => setTimeout(r, 100));
    const { version } = await (await fetch('version.json')).json();
    const names = await caches.keys();
    const mine = names.find((n) => n.endsWith(` ${version}`));
    return { names, files: mine ? (await (await caches.open(mine)).keys()).length : 0 };
  });
  check(cached.files > 50 && cached.names.length === 2,
        `the service worker cached the app and its assets in its version's cache (${cached.files} files; caches ${cached.names.join(', ')})`);
  // A lesson watched online is kept for offline use.
  check(await waitScreen(page, 'MainMenu'), 'online: the main menu');
  await walk(page, ['videos', 'next', 'Rebana']);
  let watched = null;
  await until(async () => (watched = await player(page)) && !watched.paused && watched.position > 0.3, 20000);
  check(watched && !watched.paused, `online: a lesson plays before going offline (${JSON.stringify(watched)})`);
  await tap(page, 'back');
  await home(page);
  // The network off: for the page, and for its service worker (which the
  // page's offline mode does not reach) by ending the server.
  await page.setOfflineMode(true);
  server.kill();
  await until(() => new Promise((r) => { const c = net.connect(port, 'localhost', () => { c.end(); r(false); }).on('error', () => r(true)); }));
  await page.reload({ waitUntil: 'load' });
  check(await waitScreen(page, 'MainMenu'), 'offline: the app starts again and reaches the main menu');
  const offline = await page.waitForFunction(() => tabuh.tabuhAudio.buffers.size >= 16, { timeout: 10000 }).then(() => true, () => false);
  check(offline, 'offline: every sound loads from the cache');
  const said = await page.evaluate(() => document.getElementById('message').textContent);
  check(said === '', `offline: no error on the page (${said})`);
  await walk(page, ['videos', 'next', 'Tam']);
  check(await waitScreen(page, 'TamVideo'), 'offline: a lesson screen opens');
  let lesson = null;
  await until(async () => (lesson = await player(page)) && lesson.error !== '');
  check(lesson && /cannot be played/.test(lesson.error) && /offline/.test(lesson.error), `offline: a lesson not kept shows the player's error (${lesson && lesson.error})`);
  await page.screenshot({ path: `${shots}/phone-lesson-offline.png` });
  await tap(page, 'back');
  check(await until(async () => (await screen(page)) !== 'TamVideo'), 'offline: the app goes on after the lesson\'s error');
  await home(page);
  await walk(page, ['videos', 'next', 'Rebana']);
  await until(async () => (lesson = await player(page)) && !lesson.paused && lesson.position > 0.3, 20000);
  check(lesson && !lesson.paused && lesson.position > 0.3 && lesson.error === '', `offline: the lesson watched online plays from the cache (${JSON.stringify(lesson)})`);
  await tap(page, 'back');
  await home(page);
  await walk(page, ['game', 'Easy', 'Icik']);
  check(await waitScreen(page, 'Easy_D_Icik'), 'offline: a level starts');
  await context.close();
} finally {
  await browser.close();
  server.kill();
}
if (failures.length) {
  console.log(`${failures.length} failed`);
  process.exit(1);
}
console.log('all passed');
