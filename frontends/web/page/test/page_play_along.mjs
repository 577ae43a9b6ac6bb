// Play along in the browser, through the page's microphone: Chromium's
// fake capture device fed a recording of the Balasik lesson's pattern as a
// learner might play it (20 ms late on average, 15 ms of jitter, a room,
// pink noise 20 dB under it: tabuh-listen-corpus --lesson), the Play along
// control tapped while the lesson plays, and the passes the app judges
// against the test driver's on the same recording. The fake device plays
// its file from the start when the capture starts, some time after the
// tap: a start before the judged one (fed the first note alone) measures
// how long after a tap the capture starts, by the page's clock, and how
// long after that the app hears what was captured; the judged start's
// file, written between reading the lesson's position and the tap, begins
// where the lesson will stand then. What is left is how much one start's
// delay differs from another's, one constant for the whole lesson: the
// offsets are compared after the median difference is taken off (at most
// 60 ms, and within 30 ms of what the page's clock says), each pass's mean
// within 10 ms of the driver's, each note within 15 ms and the pass's
// notes on time within one. Nothing is asked of the browser before the tap;
// the capture in a context at 44.1 kHz still hands over 48 kHz; a refused
// microphone leaves the control saying so and the lesson playing.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { BLOCK, BLOCKS_PER_MESSAGE, RATE } from '../mic_capture.js';
import { control, player } from './page_views.mjs';

const LESSON = 'Balasik'; // its recording has at most one note a pass within 3 ms of the on-time bound
const FROM_S = 25; // the lesson's slow pattern begins here (a section: a tap at its mark seeks to it)
const MESSAGE_S = (BLOCK * BLOCKS_PER_MESSAGE) / RATE; // a start's first message came this long after its first frame
const pause = (ms) => new Promise((r) => setTimeout(r, ms));
async function until(cond, boundMs = 10000) {
  const end = Date.now() + boundMs;
  while (!(await cond()) && Date.now() < end) await pause(50);
  return cond();
}

// The samples of a 16-bit mono WAV file, and its rate.
function readWav(file) {
  const b = fs.readFileSync(file);
  let at = 12, rate = 0;
  while (at + 8 <= b.length) {
    const id = b.toString('ascii', at, at + 4), size = b.readUInt32LE(at + 4);
    if (id === 'fmt ') rate = b.readUInt32LE(at + 12);
    if (id === 'data') return { rate, samples: new Int16Array(b.buffer.slice(b.byteOffset + at + 8, b.byteOffset + at + 8 + size)) };
    at += 8 + size + (size & 1);
  }
  throw new Error(`${file}: no data`);
}

function writeWav(file, samples, rate) {
  const h = Buffer.alloc(44);
  h.write('RIFF', 0);
  h.writeUInt32LE(36 + samples.length * 2, 4);
  h.write('WAVEfmt ', 8);
  h.writeUInt32LE(16, 16);
  h.writeUInt16LE(1, 20);
  h.writeUInt16LE(1, 22);
  h.writeUInt32LE(rate, 24);
  h.writeUInt32LE(rate * 2, 28);
  h.writeUInt16LE(2, 32);
  h.writeUInt16LE(16, 34);
  h.write('data', 36);
  h.writeUInt32LE(samples.length * 2, 40);
  fs.writeFileSync(file + '.part', Buffer.concat([h, Buffer.from(samples.buffer, samples.byteOffset, samples.length * 2)]));
  fs.renameSync(file + '.part', file);
}

// The play along as the page's test view reads it: { state, unavailable, passes }.
const alongOf = (page) => page.evaluate(() => JSON.parse(tabuh.UTF8ToString(tabuh._tabuh_play_along())));

async function openLesson(page, tap, waitScreen) {
  if (!(await waitScreen(page, 'MainMenu'))) return null;
  for (const r of ['videos', 'next', LESSON]) await tap(page, r);
  if (!(await waitScreen(page, `${LESSON}Video`))) return null;
  let p = null;
  await until(async () => (p = await player(page)) && !p.paused && p.position > 0.3, 20000);
  return p;
}

// Shows the bar if it is hidden.
async function showBar(page) {
  let p = await player(page);
  if (p && !p.shown) {
    const c = await page.evaluate(() => ({ x: innerWidth / 2, y: innerHeight / 2 }));
    await page.touchscreen.tap(c.x, c.y - 40);
    await until(async () => (p = await player(page)) && p.shown, 3000);
  }
  return p;
}

// The driver's passes on the whole recording, heard from the lesson's start.
function driverPasses(nativeBuild, wav) {
  const script = `frames 153\ntap videos\ntap next\ntap ${LESSON}\nmic ${wav}\nadvance 60000\nstate\nquit\n`;
  const run = spawnSync(path.join(nativeBuild, 'tabuh-sim'), [], { input: script, encoding: 'utf8', maxBuffer: 1 << 26 });
  const answers = run.stdout.trim().split('\n').map((l) => JSON.parse(l));
  return answers[answers.length - 2].playAlong.passes;
}

// opts: { url, nativeBuild, shots, launch(args) -> browser, open(browser, size, init) -> page, tap, waitScreen, check, size }
export async function playAlongChecks(opts) {
  const { nativeBuild, shots, check, size } = opts;
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tabuh-play-along-'));
  const take = path.join(tmp, `${LESSON}.wav`), fed = path.join(tmp, 'fed.wav');
  const made = spawnSync(path.join(nativeBuild, 'tabuh-listen-corpus'),
    ['--lesson', path.join(nativeBuild, `assets/videos/${LESSON}.notes`), path.join(nativeBuild, 'assets/sounds'), take, '20']);
  if (made.status !== 0) {
    check(false, `play along: the recording is made (${made.stderr})`);
    return;
  }
  const reference = driverPasses(nativeBuild, take);
  const { rate, samples } = readWav(take);
  // getUserMedia and the worklet's file watched from the page's start.
  const watch = () => {
    window.micAsked = 0;
    const media = navigator.mediaDevices;
    if (media && media.getUserMedia) {
      const ask = media.getUserMedia.bind(media);
      media.getUserMedia = (c) => { ++window.micAsked; return ask(c); };
    }
  };
  const fake = ['--use-fake-device-for-media-stream', `--use-file-for-fake-audio-capture=${fed}`];

  // ---- allowed: the lesson played along with ----
  let browser = await opts.launch([...fake, '--use-fake-ui-for-media-stream']);
  try {
    const page = await opts.open(browser, size, watch);
    let p = await openLesson(page, opts.tap, opts.waitScreen);
    check(p && !p.paused, `play along: the lesson plays (${JSON.stringify(p)})`);
    const before = await page.evaluate(() => ({
      asked: window.micAsked,
      fetched: performance.getEntriesByType('resource').filter((e) => e.name.includes('mic_capture.js')).length,
      state: tabuhMicrophone.state,
    }));
    check(before.asked === 0 && before.fetched === 0 && before.state === 'closed',
      `play along: nothing asked of the microphone before the learner taps (${JSON.stringify(before)})`);
    // To the slow pattern's section, by a tap at its mark.
    p = await showBar(page);
    const seek = await control(page, 'Seek');
    const duration = p.duration;
    await page.touchscreen.tap(seek.zero + (FROM_S / duration) * (seek.one - seek.zero), seek.y);
    await until(async () => (p = await player(page)) && Math.abs(p.position - FROM_S) < 0.6 && !p.paused, 5000);
    await until(async () => (p = await player(page)) && p.position >= FROM_S + 0.5, 5000);
    p = await showBar(page);
    check(!!(await control(page, 'PlayAlong')), 'play along: the bar has the Play along control');
    // Each start's first captured block, on the page's clock.
    await page.evaluate(() => {
      const ring = tabuhMicrophone.ring, write = ring.write.bind(ring);
      ring.write = (b) => {
        if (ring.written === 0 && window.micFirst === null) window.micFirst = performance.now();
        write(b);
      };
    });
    // Taps the control, first running beforeTap(the lesson's position):
    // { position: the lesson's at the tap, started(): seconds from the tap to the capture's start }.
    const tapAlong = async (beforeTap = () => {}) => {
      await showBar(page);
      const at = await control(page, 'PlayAlong');
      const before = await page.evaluate(() => {
        window.micFirst = null;
        return { t: performance.now(), position: Number(tabuh.UTF8ToString(tabuh._tabuh_player()).split(' ')[2]) };
      });
      beforeTap(before.position);
      await page.touchscreen.tap(at.x, at.y);
      return {
        position: before.position,
        started: async () => {
          const first = await until(() => page.evaluate(() => window.micFirst), 5000);
          return first ? (first - before.t) / 1000 - MESSAGE_S : NaN;
        },
      };
    };
    const turnOff = async () => {
      await tapAlong();
      return until(async () => (await alongOf(page)).state === 'off', 3000);
    };
    // Where a start puts the recording against the lesson, from a start before the judged one (and one before
    // that, which loads the worklet): the fake device plays its file from the start when the capture starts,
    // some time after the tap; what it captures is heard some time after that. A file of the first note alone,
    // 0.5 s in: the tap's lag to the capture's start by the page's clock, and the rest by when the app hears it.
    const truth = fs.readFileSync(`${take}.truth`, 'utf8').trim().split('\n').map((l) => l.split(' ').map(Number));
    const [note, noteLate] = truth.find(([t]) => t >= FROM_S + 1);
    const alone = samples.slice(Math.round((note - 0.5) * rate), Math.round((note + 0.4) * rate));
    for (let i = 0; i < rate / 10; ++i) alone[i] = Math.round((alone[i] * i) / (rate / 10)); // faded in: no onset at its start
    writeWav(fed, alone, rate);
    await (await tapAlong()).started();
    await turnOff();
    const probe = await tapAlong();
    const lag = await probe.started();
    let a = null;
    const captured = probe.position + lag + 0.5 + noteLate / 1000; // the note, on the lesson's clock
    const nearest = () => a.heard.reduce((best, h) => (Math.abs(h - captured) < Math.abs(best - captured) ? h : best), Infinity);
    await until(async () => (a = await alongOf(page)) && Math.abs(nearest() - captured) < 0.25, 3000);
    const heardLate = nearest() - captured;
    await turnOff();
    // The learner's recording from where the lesson will stand when the capture starts (the file is written
    // between reading the position and the tap: a few ms).
    let at = 0;
    const tapped = await tapAlong((position) => {
      at = position + lag + heardLate + 0.005;
      const from = Math.round(at * rate);
      writeWav(fed, samples.subarray(from, Math.min(samples.length, from + Math.round((60 - at) * rate))), rate);
    });
    await until(async () => (a = await alongOf(page)).state !== 'waiting' && a.state !== 'off', 5000);
    check(a.state === 'on' && lag > 0 && Math.abs(heardLate) < 0.2,
      `play along: the control turns listening on (${a.state}; a start came ${(1000 * lag).toFixed(0)} ms after the tap, heard ${(1000 * heardLate).toFixed(0)} ms after it was captured)`);
    // Where the recording's start fell against the lesson, as far as the page can tell.
    const expectedConstant = 1000 * (tapped.position + (await tapped.started()) + heardLate - at);
    await page.screenshot({ path: `${shots}/phone-play-along.png` });
    const last = reference.at(-1).endS;
    await until(async () => (a = await alongOf(page)).passes.length >= reference.length, (last - at + 8) * 1000);
    await page.screenshot({ path: `${shots}/phone-play-along-passes.png` });
    const mic = await page.evaluate(() => ({ dropped: tabuhMicrophone.dropped, rate: tabuh.tabuhAudio.ctx.sampleRate }));
    const judged = reference.filter((r) => r.startS >= FROM_S);
    const heard = judged.map((r) => a.passes.find((b) => Math.abs(b.startS - r.startS) < 0.01));
    check(heard.every(Boolean) && judged.length >= 3,
      `play along: every pass after the tap is judged (${a.passes.length} of ${judged.length}, ${mic.dropped} frames dropped, context at ${mic.rate} Hz)`);
    if (!heard.every(Boolean)) return;
    // The capture's start as one constant over the lesson: the median of the passes' differences.
    const diffs = judged.map((r, i) => heard[i].meanOffsetMs - r.meanOffsetMs).sort((x, y) => x - y);
    const constant = diffs[Math.floor(diffs.length / 2)];
    check(Math.abs(constant) <= 60 && Math.abs(constant - expectedConstant) <= 30,
      `play along: the capture's start adds one constant of ${constant.toFixed(1)} ms (at most 60; ${expectedConstant.toFixed(1)} ms by the page's clock, within 30)`);
    for (const [i, r] of judged.entries()) {
      const b = heard[i];
      const onTime = b.marks.filter((m) => !m.missed && Math.abs(m.offsetMs - constant) <= 40).length;
      const mean = b.meanOffsetMs - constant;
      // Note by note, too: each as the driver heard it, within 15 ms.
      const apart = Math.max(...b.marks.map((m, k) => (m.missed || r.marks[k].offsetMs === null ? Infinity : Math.abs(m.offsetMs - constant - r.marks[k].offsetMs))));
      check(Math.abs(mean - r.meanOffsetMs) <= 10 && Math.abs(onTime - r.onTime) <= 1 && b.notes === r.notes && apart <= 15,
        `play along: the pass at ${r.startS} s as the driver judged it: mean offset ${mean.toFixed(1)} ms against ${r.meanOffsetMs.toFixed(1)}, `
        + `on time ${onTime} against ${r.onTime} of ${r.notes} (the app's own count: ${b.onTime}, missed ${b.missed} against ${r.missed}), `
        + `each note within ${apart.toFixed(1)} ms of the driver's`);
    }
    // The worklet is a file of the version, kept for offline use with the rest.
    const kept = await until(() => page.evaluate(async () => {
      for (const k of await caches.keys()) {
        const c = await caches.open(k);
        if ((await c.match('__whole__')) && (await c.match('mic_capture.js'))) return true;
      }
      return false;
    }), 20000);
    check(kept, 'play along: the capture worklet is kept with the version for offline use');
    // In a context at 44.1 kHz the worklet still hands over 48 kHz: as many frames a second.
    const other = await page.evaluate(async () => {
      const { WebMicrophone } = await import(new URL('web_microphone.js', location.href).href);
      const ctx = new AudioContext({ sampleRate: 44100 });
      const mic = new WebMicrophone({ ctx, resume: () => ctx.resume() }, 'mic_capture.js');
      mic.open();
      const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
      for (let i = 0; i < 100 && mic.state === 'pending'; ++i) await sleep(50);
      const out = new Float32Array(1 << 17);
      await sleep(500);
      mic.ring.read(out);
      const t0 = ctx.currentTime;
      let frames = 0;
      for (let i = 0; i < 10; ++i) {
        await sleep(200);
        frames += mic.ring.read(out);
      }
      const seconds = ctx.currentTime - t0;
      mic.close();
      await ctx.close();
      return { state: mic.state, rate: ctx.sampleRate, perSecond: frames / seconds };
    });
    check(other.rate === 44100 && Math.abs(other.perSecond - RATE) < 0.03 * RATE,
      `play along: in a context at ${other.rate} Hz the capture still hands over ${other.perSecond.toFixed(0)} frames a second (48000)`);
  } finally {
    await browser.close();
  }

  // ---- refused: the control says so, the lesson plays on ----
  browser = await opts.launch([...fake, '--deny-permission-prompts']);
  try {
    const page = await opts.open(browser, size, watch);
    let p = await openLesson(page, opts.tap, opts.waitScreen);
    p = await showBar(page);
    const along = await control(page, 'PlayAlong');
    if (along) await page.touchscreen.tap(along.x, along.y);
    let a = null;
    await until(async () => (a = await alongOf(page)).state === 'unavailable', 5000);
    await pause(1000);
    const q = await player(page);
    check(a && a.state === 'unavailable' && /refused/i.test(a.unavailable) && q && !q.paused && q.position > p.position + 0.5,
      `play along refused: the control says unavailable (${a && a.state}: ${a && a.unavailable}) and the lesson plays on (${p.position.toFixed(2)} to ${q && q.position.toFixed(2)})`);
    await showBar(page);
    await page.screenshot({ path: `${shots}/phone-play-along-refused.png` });
  } finally {
    await browser.close();
    fs.rmSync(tmp, { recursive: true, force: true });
  }
}
