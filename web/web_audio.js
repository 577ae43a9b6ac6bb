// The app's sound in the page: WebAudio with an interactive latency hint,
// one buffer source per play from the sound's start, any number at once,
// stopped all together or by their owner. The context is made at once
// (suspended until the first touch, as browsers require) so that the
// sounds can be decoded while the intro plays; a play before the context
// runs, or before its sound is decoded, is left silent.
export class WebAudio {
  constructor() {
    const Ctx = window.AudioContext || window.webkitAudioContext;
    this.ctx = new Ctx({ latencyHint: 'interactive', sampleRate: 48000 });
    // Every voice goes through the master, then through the desktop
    // mixer's soft knee: the exact sum up to -2 dBFS, a tanh curve above it
    // that never reaches past full scale (no hard clipping). A wave shaper
    // sees only -1..1, so the master halves the sum and the curve takes
    // its input at twice that.
    this.master = this.ctx.createGain();
    this.master.gain.value = 0.5;
    this.knee = this.ctx.createWaveShaper();
    this.knee.curve = softKneeCurve();
    this.knee.oversample = 'none';
    this.master.connect(this.knee);
    this.knee.connect(this.ctx.destination);
    this.buffers = new Map();
    this.voices = new Map(); // id -> { source, owner }
  }

  // Starts or resumes the context (call from a touch or a key).
  resume() {
    if (this.ctx.state !== 'running') this.ctx.resume().catch(() => {});
  }

  // Fetches and decodes a sound; rejects naming the file.
  async load(name, url) {
    const res = await fetch(url);
    if (!res.ok) throw new Error(`${url}: ${res.status} ${res.statusText}`);
    const data = await res.arrayBuffer();
    this.buffers.set(name, await this.ctx.decodeAudioData(data));
  }

  start(id, name, owner) {
    const buffer = this.buffers.get(name);
    if (!buffer || this.ctx.state !== 'running') return;
    const source = this.ctx.createBufferSource();
    source.buffer = buffer;
    source.connect(this.master);
    source.onended = () => this.voices.delete(id);
    this.voices.set(id, { source, owner });
    source.start();
  }

  stopAll() {
    for (const v of this.voices.values()) v.source.stop();
    this.voices.clear();
  }

  stopOwner(owner) {
    for (const [id, v] of this.voices) {
      if (v.owner === owner) {
        v.source.stop();
        this.voices.delete(id);
      }
    }
  }
}

// The curve of platform/mixer.cpp's soft knee for sums of -2..2, at the
// shaper's inputs -1..1 (louder sums are held at full scale).
const THRESHOLD = 0.79432823;
function softKneeCurve() {
  const n = 8193, curve = new Float32Array(n);
  const room = 1 - THRESHOLD;
  for (let i = 0; i < n; ++i) {
    const x = 2 * (-1 + (2 * i) / (n - 1)), a = Math.abs(x);
    const y = a <= THRESHOLD ? a : Math.min(1, THRESHOLD + room * Math.tanh((a - THRESHOLD) / room));
    curve[i] = x < 0 ? -y : y;
  }
  return curve;
}
