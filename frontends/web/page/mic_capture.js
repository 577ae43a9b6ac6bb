// The microphone's capture in the page's AudioContext: an AudioWorklet
// that takes the microphone's frames (mixed to mono) on the audio thread,
// brings them to 48 kHz from whatever rate the context runs at, and posts
// them to the page's thread BLOCKS_PER_MESSAGE blocks of BLOCK frames at a
// time (21 ms: a message for every 128 frames cost the page's thread 5 % at
// CPU 4x, eight times fewer about 1 %), each message's buffer handed over,
// not copied. It has no output: what it hears never reaches the speakers,
// and the app's own sound is not touched.
//
// Resampler brings a stream from one rate to another causally: output
// frame n is the input at n / outRate seconds, made once the input frames
// it reaches are heard (so it comes HALF_TAPS input frames, at the lower
// rate, after them), never from input still to come; the output's own
// times are not shifted. Each output frame is the input under a
// Kaiser-windowed sinc centred where it falls between input frames, cut
// off below the lower rate's half so that nothing folds back, its taps
// read from a table of PHASES fractions (interpolated between two). The
// same input gives the same output however it is cut into calls.
export const BLOCK = 128;
export const BLOCKS_PER_MESSAGE = 8;
export const RATE = 48000;
const HALF_TAPS = 16;   // taps either side of the output's place, at the lower rate
const PHASES = 256;     // the table's fractions of an input frame
const KAISER_BETA = 8;  // about 80 dB down in the stop band
const PASS = 0.92;      // the cut-off, as a share of the lower rate's half

function besselI0(x) {
  let sum = 1, term = 1;
  for (let k = 1; k < 50; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
    if (term < 1e-12 * sum) break;
  }
  return sum;
}

export class Resampler {
  // From inRate to outRate (frames a second).
  constructor(inRate, outRate = RATE) {
    this.inRate = inRate;
    this.outRate = outRate;
    this.same = inRate === outRate;
    if (this.same) return;
    // The kernel's reach in input frames: HALF_TAPS at the lower rate.
    const down = Math.max(1, inRate / outRate);
    this.half = Math.ceil(HALF_TAPS * down);
    const taps = 2 * this.half;
    const cut = (0.5 * PASS) / down; // cycles per input frame
    // table[phase * taps + t]: the weight of input frame i0 - half + 1 + t for an output at i0 + phase / PHASES.
    this.table = new Float32Array((PHASES + 1) * taps);
    const i0b = besselI0(KAISER_BETA);
    for (let ph = 0; ph <= PHASES; ++ph) {
      const f = ph / PHASES;
      let sum = 0;
      for (let t = 0; t < taps; ++t) {
        const x = f - (t - this.half + 1); // the output's distance from this input frame
        const r = x / this.half;
        const w = Math.abs(r) >= 1 ? 0 : besselI0(KAISER_BETA * Math.sqrt(1 - r * r)) / i0b;
        const s = x === 0 ? 1 : Math.sin(2 * Math.PI * cut * x) / (2 * Math.PI * cut * x);
        const v = 2 * cut * s * w;
        this.table[ph * taps + t] = v;
        sum += v;
      }
      for (let t = 0; t < taps; ++t) this.table[ph * taps + t] /= sum; // a steady level stays as it is
    }
    this.taps = taps;
    this.size = 1;
    while (this.size < taps + 8192) this.size *= 2;
    this.history = new Float32Array(this.size); // input frame j at j & (size - 1); zeros before the first
    this.heard = 0;                             // input frames taken so far
    this.made = 0;                              // output frames made so far
  }

  // How far behind the input heard the output made comes, in output frames (at most).
  lagFrames() {
    return this.same ? 0 : ((this.half + 1) * this.outRate) / this.inRate;
  }

  // Takes input frames and hands each output frame made meanwhile to out(value).
  push(input, out) {
    if (this.same) {
      for (let i = 0; i < input.length; ++i) out(input[i]);
      return;
    }
    const mask = this.size - 1, taps = this.taps, half = this.half, table = this.table, h = this.history;
    let start = 0;
    while (start < input.length) {
      // At most what the history holds past the oldest frame an output still needs.
      const n = Math.min(input.length - start, this.size - taps - 16);
      for (let i = 0; i < n; ++i) h[(this.heard + i) & mask] = input[start + i];
      this.heard += n;
      start += n;
      for (;;) {
        const p = (this.made * this.inRate) / this.outRate; // where the next output falls, in input frames
        const i0 = Math.floor(p);
        if (i0 + half >= this.heard) break; // its last tap is not heard yet
        const x = (p - i0) * PHASES, ph = Math.floor(x), a = x - ph;
        const r0 = ph * taps, r1 = r0 + taps, first = i0 - half + 1;
        let y = 0;
        for (let t = 0; t < taps; ++t) {
          const j = first + t;
          if (j < 0) continue;
          const w = table[r0 + t] + a * (table[r1 + t] - table[r0 + t]);
          y += w * h[j & mask];
        }
        out(y);
        ++this.made;
      }
    }
  }
}

// The worklet itself, where the page's AudioContext loads this file.
if (typeof AudioWorkletProcessor === 'function' && typeof registerProcessor === 'function') {
  class MicCapture extends AudioWorkletProcessor {
    constructor() {
      super();
      this.resampler = new Resampler(sampleRate, RATE);
      this.block = new Float32Array(BLOCK * BLOCKS_PER_MESSAGE);
      this.filled = 0;
      this.mono = new Float32Array(BLOCK);
      this.running = true;
      this.put = (v) => {
        this.block[this.filled++] = v;
        if (this.filled === this.block.length) {
          this.port.postMessage(this.block, [this.block.buffer]);
          this.block = new Float32Array(BLOCK * BLOCKS_PER_MESSAGE);
          this.filled = 0;
        }
      };
      this.port.onmessage = (e) => {
        if (e.data === 'stop') this.running = false;
      };
    }

    process(inputs) {
      const channels = inputs[0];
      if (!this.running) return false;
      if (!channels || channels.length === 0) return true; // not connected yet, or the track ended
      const n = channels[0].length;
      if (this.mono.length !== n) this.mono = new Float32Array(n);
      const mono = this.mono;
      if (channels.length === 1) {
        mono.set(channels[0]);
      } else {
        mono.fill(0);
        for (const c of channels) for (let i = 0; i < n; ++i) mono[i] += c[i];
        const k = 1 / channels.length;
        for (let i = 0; i < n; ++i) mono[i] *= k;
      }
      this.resampler.push(mono, this.put);
      return true;
    }
  }
  registerProcessor('tabuh-mic-capture', MicCapture);
}
