// The microphone's capture outside the browser: the worklet's resampler
// (rates to 48 kHz, causal, the same however the input is cut) and the
// page's bounded ring of frames (drops and counts what does not fit).
//   node --test mic_capture.test.mjs
import assert from 'node:assert/strict';
import test from 'node:test';
import { Resampler, RATE } from '../mic_capture.js';
import { FrameRing, refusal } from '../web_microphone.js';

const tone = (hz, rate, seconds, at = 0) =>
  Float32Array.from({ length: Math.round(rate * seconds) }, (_, i) => Math.sin(2 * Math.PI * hz * ((i + at) / rate)));

function resample(input, inRate, cut = [input.length]) {
  const r = new Resampler(inRate, RATE), out = [];
  let at = 0;
  for (let i = 0; at < input.length; ++i) {
    const n = cut[i % cut.length];
    r.push(input.subarray(at, at + n), (v) => out.push(v));
    at += n;
  }
  return { out: Float32Array.from(out), lag: r.lagFrames() };
}

// The level of x against the tone it should be (hz at 48 kHz), over the middle, in dB of error.
function errorDb(x, hz) {
  let err = 0, sig = 0;
  for (let i = 4000; i < x.length - 4000; ++i) {
    const want = Math.sin(2 * Math.PI * hz * (i / RATE));
    err += (x[i] - want) ** 2;
    sig += want ** 2;
  }
  return 10 * Math.log10(err / sig);
}

const rms = (x, from = 4000) => Math.sqrt(x.subarray(from).reduce((s, v) => s + v * v, 0) / (x.length - from));

test('a tone comes out at 48 kHz as the same tone at the same times, at most its lag behind, from each rate', () => {
  for (const [inRate, hz] of [[44100, 1000], [44100, 9000], [32000, 3000], [96000, 1000], [96000, 15000], [22050, 440], [192000, 5000]]) {
    const { out, lag } = resample(tone(hz, inRate, 1), inRate);
    assert.ok(out.length <= RATE && out.length >= RATE - lag - 1, `${inRate} Hz: ${out.length} frames out of a second, lag ${lag}`);
    const db = errorDb(out, hz);
    assert.ok(db < -50, `${inRate} Hz, a ${hz} Hz tone: ${db.toFixed(1)} dB of error`);
  }
});

test('at 48 kHz the frames pass as they are, with no delay', () => {
  const x = tone(1234, RATE, 0.1);
  const { out, lag } = resample(x, RATE, [128]);
  assert.equal(lag, 0);
  assert.deepEqual(out, x);
});

test('what lies above the lower rate\'s half does not fold back', () => {
  // 96 kHz and 192 kHz input: tones at 30 kHz and 40 kHz would alias to 18 and 8 kHz at 48 kHz.
  for (const [inRate, hz] of [[96000, 30000], [96000, 40000], [192000, 60000]]) {
    const { out } = resample(tone(hz, inRate, 0.5), inRate);
    const db = 20 * Math.log10(rms(out) / Math.SQRT1_2);
    assert.ok(db < -60, `${inRate} Hz input, ${hz} Hz: ${db.toFixed(1)} dB left`);
  }
  // Up to 16 kHz (the highest the listener hears) passes within 1 dB from every rate.
  for (const inRate of [44100, 88200, 96000]) {
    const { out } = resample(tone(16000, inRate, 0.5), inRate);
    const db = 20 * Math.log10(rms(out) / Math.SQRT1_2);
    assert.ok(Math.abs(db) < 1, `${inRate} Hz input, 16 kHz: ${db.toFixed(2)} dB`);
  }
});

test('the same input gives the same output however it is cut into calls', () => {
  const x = tone(777, 44100, 0.3);
  const whole = resample(x, 44100).out;
  for (const cut of [[128], [1], [127, 3, 500], [4096 * 3]]) {
    const parts = resample(x, 44100, cut).out;
    assert.deepEqual(parts, whole, `cut ${cut}`);
  }
});

test('a click comes out at its own time, and only once the input has reached past it (causal)', () => {
  const inRate = 44100, x = new Float32Array(inRate);
  x[10000] = 1;
  const { out } = resample(x, inRate, [128]);
  const at = (10000 * RATE) / inRate;
  let peak = 0;
  for (let i = 1; i < out.length; ++i) if (Math.abs(out[i]) > Math.abs(out[peak])) peak = i;
  assert.ok(Math.abs(peak - at) <= 1, `peak at ${peak}, expected ${at.toFixed(1)}`);
  // Fed up to the click and a little past it: the output made so far stops short of it by the lag.
  const r = new Resampler(inRate, RATE), made = [];
  r.push(x.subarray(0, 10005), (v) => made.push(v));
  assert.ok(made.length < at && made.length >= (10005 * RATE) / inRate - r.lagFrames() - 1, `${made.length} made`);
  r.push(x.subarray(10005, 10040), (v) => made.push(v));
  assert.ok(made.length > at + 5, `${made.length} made`);
});

test('the ring keeps blocks in order, wraps, drops and counts what does not fit', () => {
  const ring = new FrameRing(512);
  const block = (k) => Float32Array.from({ length: 128 }, (_, i) => k * 1000 + i);
  for (let k = 0; k < 3; ++k) ring.write(block(k));
  const out = new Float32Array(200);
  assert.equal(ring.read(out), 200);
  assert.equal(out[0], 0);
  assert.equal(out[199], 1000 + 71);
  for (let k = 3; k < 8; ++k) ring.write(block(k)); // 184 waiting + 640 > 512: the last 312 are dropped
  assert.equal(ring.length, 512);
  assert.equal(ring.dropped, 184 + 640 - 512);
  const rest = new Float32Array(1000);
  assert.equal(ring.read(rest), 512);
  assert.equal(rest[0], 1000 + 72);
  assert.equal(rest[55], 1000 + 127);
  assert.equal(rest[56], 2000);
  assert.equal(rest[511], 5000 + 71); // the rest of block 5 and blocks 6, 7 were dropped
  assert.equal(ring.read(rest), 0);
  ring.write(block(9));
  assert.equal(ring.read(rest.subarray(0, 10)), 10);
  assert.equal(rest[0], 9000);
});

test('a failed request is told in a few words', () => {
  const cases = [['NotAllowedError', 'Microphone refused'], ['SecurityError', 'Microphone refused'], ['NotFoundError', 'No microphone'],
    ['OverconstrainedError', 'No microphone'], ['NotReadableError', 'Microphone in use'], [undefined, 'No microphone']];
  for (const [name, said] of cases) assert.equal(refusal(name ? { name } : null), said, name);
});
