// The app's sound in the page: WebAudio with an interactive latency hint,
// one buffer source per play from the sound's start, any number at once,
// stopped all together or by their owner. The context is made at once
// (suspended until the first touch, as browsers require) so that the
// sounds can be decoded while the intro plays; a play before the context
// runs, or before its sound is decoded, is left silent, but a play asked
// while the context is resuming (the first touch's own stroke) starts as
// soon as it runs. While the page is hidden the context is suspended, and
// resumed on its return.
//
// As in the desktop mixer, a stopped voice fades out linearly over 5 ms
// instead of ending in one sample, and the sum goes through a limiter that
// lowers the gain before a loud sum arrives instead of bending its peaks.
// The limiter adds no delay: it cannot read the sum ahead as the desktop
// mixer does (the browser mixes the voices), but it knows every voice's
// sound and when it started, so at each start it works out the sum of the
// sounding voices for the next LIMIT_HORIZON_S (only when their peak
// envelopes together could pass the threshold) and plans the gain from
// it: down in a straight line to what each coming peak needs, held while
// it may sound and LIMIT_HOLD_S after, then back at LIMIT_RELEASE_DB_PER_S. A
// voice starts when the audio thread next renders, up to START_SLACK_S
// after the clock the page reads, so every peak is held that much longer.
// After it the desktop mixer's soft knee catches what the plan did not
// foresee (a long song's later peaks under a stroke's tail): never a hard
// clip.
//
// As in the desktop mixer, a stroke that starts with an owner (a level's
// catch) lowers that owner's songs by DUCK_DB for DUCK_HOLD_S, 2 ms down
// and 100 ms back up, so the learner hears their own stroke.
export const FADE_S = 0.005;              // a stop's fade-out
export const DUCK_DB = -20;               // a level's song under its own caught stroke
const DUCK_ATTACK_S = 0.002;
const DUCK_HOLD_S = 0.25;
const DUCK_RELEASE_S = 0.1;
export const LIMIT_THRESHOLD = 0.89125094; // -1 dBFS: the exact sum below it
const LIMIT_CHUNK = 48;                    // frames per envelope step (1 ms at 48 kHz)
const LIMIT_HORIZON_S = 0.12;              // how far ahead a start plans the gain
const LIMIT_HOLD_S = 0.02;                 // how long the gain holds after a peak, as the desktop's
const LIMIT_RELEASE_DB_PER_S = 30;         // then how fast it comes back, as the desktop's
const START_SLACK_S = 0.012;               // how late a voice may start after the page's clock

export class WebAudio {
  // context: an OfflineAudioContext for rendering to memory; by default the page's live one.
  constructor(context = null) {
    const Ctx = window.AudioContext || window.webkitAudioContext;
    this.live = !context;
    this.ctx = context || new Ctx({ latencyHint: 'interactive', sampleRate: 48000 });
    // The voices' sum goes through the limiter's gain, then the master,
    // then the desktop mixer's soft knee: the exact sum up to -2 dBFS, a
    // tanh curve above it that never reaches past full scale. A wave
    // shaper sees only -1..1, so the master halves the sum and the curve
    // takes its input at twice that.
    this.limiter = this.ctx.createGain();
    this.master = this.ctx.createGain();
    this.master.gain.value = 0.5;
    this.knee = this.ctx.createWaveShaper();
    this.knee.curve = softKneeCurve();
    this.knee.oversample = 'none';
    this.limiter.connect(this.master);
    this.master.connect(this.knee);
    this.knee.connect(this.ctx.destination);
    this.buffers = new Map();   // name -> AudioBuffer
    this.envelopes = new Map(); // name -> EnvelopeJob: the peak of each LIMIT_CHUNK frames, both channels
    this.voices = new Map();    // id -> { source, gain, owner, name, at (its start on the audio clock), faded }
    this.idleGains = [];        // ended voices' gains free for the next voice (put back at 1 when taken)
    this.plan = null;           // the limiter's gain as last planned (see gainAt)
    this.resuming = null;       // the context's resume under way, if any
    this.waiting = [];          // plays asked meanwhile: { id, name, owner, song }
    this.hidden = false;        // the page is hidden: the context is held suspended
    this.wasRunning = false;    // whether it ran when the page was hidden
  }

  // Starts or resumes the context (call from a touch or a key, before the
  // app acts on it): what is played meanwhile starts once it runs.
  resume() {
    if (!this.live || this.ctx.state === 'running' || this.resuming || this.hidden) return;
    const done = () => {
      this.resuming = null;
      const waiting = this.waiting;
      this.waiting = [];
      if (this.ctx.state === 'running') for (const w of waiting) this.start(w.id, w.name, w.owner, w.song);
    };
    this.resuming = this.ctx.resume().then(done, done);
  }

  // The page was hidden: the context is suspended (if it ran) until shown() resumes it.
  hide() {
    if (!this.live || this.hidden) return;
    this.hidden = true;
    this.wasRunning = this.ctx.state === 'running' || !!this.resuming;
    this.waiting = [];
    this.ctx.suspend().catch(() => {});
  }

  // The page is shown again: the context runs again if it ran before.
  shown() {
    if (!this.live || !this.hidden) return;
    this.hidden = false;
    if (this.wasRunning) this.resume();
  }

  // Fetches and decodes a sound; rejects naming the file.
  async load(name, url) {
    await this.decode(name, await this.fetch(url));
  }

  // A sound's file, as its bytes; rejects naming the file.
  async fetch(url) {
    const res = await fetch(url);
    if (!res.ok) throw new Error(`${url}: ${res.status} ${res.statusText}`);
    return res.arrayBuffer();
  }

  // Decodes a sound's file and takes it under its name.
  async decode(name, bytes) {
    this.add(name, await this.ctx.decodeAudioData(bytes));
  }

  // Takes a decoded sound under its name. Its peak envelope (for the
  // limiter) is worked out in the page's idle time, a slice at a time, or
  // at once if the sound plays before that is done.
  add(name, buffer) {
    this.buffers.set(name, buffer);
    const job = new EnvelopeJob(buffer);
    this.envelopes.set(name, job);
    const idle = window.requestIdleCallback || ((cb) => setTimeout(() => cb({ timeRemaining: () => 4 }), 0));
    const slice = (deadline) => {
      while (!job.done && deadline.timeRemaining() > 1) job.step(1 << 14);
      if (!job.done) idle(slice);
    };
    if (this.live) idle(slice);
    else job.finish();
  }

  // A sound's peak envelope, finished now if it is not yet.
  envelope(name) {
    return this.envelopes.get(name).finish();
  }

  // A new voice of a sound; song says that it is a song (a stroke with an owner lowers its owner's songs).
  start(id, name, owner, song = false) {
    const buffer = this.buffers.get(name);
    if (!buffer) return;
    if (this.live && this.ctx.state !== 'running') {
      if (this.resuming) this.waiting.push({ id, name, owner, song });
      return;
    }
    if (owner && !song) this.duckSongs(owner);
    const source = this.ctx.createBufferSource();
    source.buffer = buffer;
    const gain = this.takeGain(); // for the fade of a stop
    source.connect(gain);
    source.start();
    const at = this.ctx.currentTime;
    const voice = { source, gain, owner, name, at, faded: false, song, ducked: false };
    // The gain keeps its fade or duck until another voice takes it: `ended`
    // comes while the audio thread may still be rendering the quantum the
    // source stopped in, through this gain, and a gain put back at 1 then
    // would sound that quantum's last frames before the stop unfaded.
    source.onended = () => {
      if (this.voices.get(id) === voice) this.voices.delete(id);
      source.disconnect();
      this.idleGains.push(gain);
    };
    this.voices.set(id, voice);
    this.planLimiter(at);
  }

  // A voice's gain at 1: one an ended voice left, or a new one into the
  // limiter. An ended voice's gain is put back at 1 only now, when its old
  // source has ended and the new one joins the graph at the next quantum:
  // whatever it renders meanwhile is silence.
  takeGain() {
    const gain = this.idleGains.pop();
    if (!gain) return this.newGain();
    gain.gain.cancelScheduledValues(0);
    gain.gain.value = 1;
    return gain;
  }

  // A voice's gain, into the limiter (kept for the next voice once its own has ended).
  newGain() {
    const gain = this.ctx.createGain();
    gain.connect(this.limiter);
    return gain;
  }

  stopAll() {
    for (const v of this.voices.values()) this.fadeOut(v);
    this.voices.clear();
    this.waiting = [];
  }

  stopOwner(owner) {
    this.waiting = this.waiting.filter((w) => w.owner !== owner);
    for (const [id, v] of this.voices) {
      if (v.owner === owner) {
        this.fadeOut(v);
        this.voices.delete(id);
      }
    }
  }

  // A straight line down to silence over FADE_S, then the source ends.
  fadeOut(v) {
    const t = this.ctx.currentTime;
    const from = v.ducked ? v.gain.gain.value : 1;
    v.faded = true;
    v.gain.gain.cancelScheduledValues(t);
    v.gain.gain.setValueAtTime(from, t);
    v.gain.gain.linearRampToValueAtTime(0, t + FADE_S);
    v.source.stop(t + FADE_S);
  }

  // The owner's songs go down now, stay down DUCK_HOLD_S and come back.
  duckSongs(owner) {
    const t = this.ctx.currentTime;
    const low = Math.pow(10, DUCK_DB / 20);
    for (const v of this.voices.values()) {
      if (!v.song || v.owner !== owner || v.faded) continue;
      const g = v.gain.gain;
      const from = v.ducked ? g.value : 1;
      v.ducked = true;
      g.cancelScheduledValues(t);
      g.setValueAtTime(from, t);
      g.linearRampToValueAtTime(low, t + DUCK_ATTACK_S);
      g.setValueAtTime(low, t + DUCK_HOLD_S);
      g.linearRampToValueAtTime(1, t + DUCK_HOLD_S + DUCK_RELEASE_S);
    }
  }

  // The limiter's planned gain at time t.
  gainAt(t) {
    const p = this.plan;
    if (!p || t >= p.unityAt) return 1;
    if (t >= p.endAt) return Math.min(1, p.endGain * Math.pow(10, (LIMIT_RELEASE_DB_PER_S / 20) * (t - p.endAt)));
    const x = Math.max(0, (t - p.at) / p.step), i = Math.floor(x);
    if (i + 1 >= p.gains.length) return p.gains[p.gains.length - 1];
    return p.gains[i] + (p.gains[i + 1] - p.gains[i]) * (x - i);
  }

  // Plans the limiter's gain from t on (see the class's comment). Step k
  // is the time t + k * step; a voice, where the page's clock puts it, may
  // sound up to `slack` steps later.
  planLimiter(t) {
    const step = LIMIT_CHUNK / this.ctx.sampleRate;
    const n = Math.ceil(LIMIT_HORIZON_S / step) + 1;
    const slack = Math.ceil(START_SLACK_S / step), hold = Math.ceil(LIMIT_HOLD_S / step);
    // First a cheap bound from the voices' envelopes: most starts end here.
    const voices = [...this.voices.values()];
    const span = slack + n;
    const bound = new Float32Array(span); // bound[slack + k]: the peak in step k
    let loud = false;
    for (const v of voices) {
      const env = this.envelope(v.name);
      for (let j = 0; j < span; ++j) {
        const i = Math.floor((t + (j - slack) * step - v.at) / step); // a step spans two envelope steps
        if (i + 1 < 0) continue;
        if (i >= env.length) break;
        bound[j] += Math.max(i >= 0 ? env[i] : 0, i + 1 < env.length ? env[i + 1] : 0);
        loud ||= bound[j] > LIMIT_THRESHOLD;
      }
    }
    if (!loud) return; // the plan so far holds: nothing new to limit
    // Then the sum itself, where the page's clock puts each voice, in the
    // steps where the bound passed the threshold (elsewhere it cannot).
    const rate = this.ctx.sampleRate, first = Math.round((t - slack * step) * rate);
    const sum = new Float32Array(LIMIT_CHUNK);
    for (let j = 0; j < span; ++j) {
      if (bound[j] <= LIMIT_THRESHOLD) continue;
      let peak = 0;
      for (let c = 0; c < 2; ++c) {
        sum.fill(0);
        for (const v of voices) {
          const b = this.buffers.get(v.name), data = b.getChannelData(Math.min(c, b.numberOfChannels - 1));
          const offset = first + j * LIMIT_CHUNK - Math.round(v.at * rate);
          for (let f = Math.max(0, -offset); f < LIMIT_CHUNK && f + offset < data.length; ++f) sum[f] += data[f + offset];
        }
        for (let f = 0; f < LIMIT_CHUNK; ++f) peak = Math.max(peak, Math.abs(sum[f]));
      }
      bound[j] = peak;
    }
    if (!bound.some((b) => b > LIMIT_THRESHOLD) && this.gainAt(t) === 1) return; // the sum stays under it
    // The gain each step needs, for the peaks wherever in the slack they
    // fall, held for a while after them.
    const need = new Float32Array(n);
    for (let k = 0; k < n; ++k) {
      let g = 1;
      for (let j = Math.max(0, k - hold); j <= k + slack; ++j) g = Math.min(g, bound[j] > LIMIT_THRESHOLD ? LIMIT_THRESHOLD / bound[j] : 1);
      need[k] = g;
    }
    // The gain at each step's start: low enough for the step before and the
    // step after (the line between two points stays under both), rising at
    // most at the release's pace.
    const rise = Math.pow(10, (LIMIT_RELEASE_DB_PER_S / 20) * step);
    const gains = new Float32Array(n);
    let g = this.gainAt(t);
    for (let k = 0; k < n; ++k) {
      if (k) g *= rise;
      g = Math.min(g, need[k], k ? need[k - 1] : 1);
      gains[k] = g;
    }
    const p = this.limiter.gain;
    if (p.cancelAndHoldAtTime) p.cancelAndHoldAtTime(t);
    else p.cancelScheduledValues(t);
    p.setValueAtTime(gains[0], t);
    // Only the corners: the line between them is the plan (within 1e-4).
    for (let k = 1; k < n; ++k) {
      if (k + 1 < n && Math.abs(gains[k + 1] - 2 * gains[k] + gains[k - 1]) < 1e-4) continue;
      p.linearRampToValueAtTime(gains[k], t + k * step);
    }
    const endAt = t + (n - 1) * step, endGain = gains[n - 1];
    const unityAt = endAt + (endGain < 1 ? (-20 * Math.log10(endGain)) / LIMIT_RELEASE_DB_PER_S : 0);
    if (endGain < 1) p.exponentialRampToValueAtTime(1, unityAt);
    this.plan = { at: t, step, gains, endAt, endGain, unityAt };
  }
}

// The peak of each LIMIT_CHUNK frames of a sound, over its channels,
// worked out a number of samples at a time.
class EnvelopeJob {
  constructor(buffer) {
    this.buffer = buffer;
    this.env = new Float32Array(Math.ceil(buffer.length / LIMIT_CHUNK));
    this.channel = 0;
    this.at = 0;
    this.done = buffer.numberOfChannels === 0;
  }

  // Takes up to n more samples into the envelope.
  step(n) {
    const data = this.buffer.getChannelData(this.channel), env = this.env;
    const end = Math.min(data.length, this.at + n);
    for (let i = this.at; i < end; ++i) {
      const a = Math.abs(data[i]), k = (i / LIMIT_CHUNK) | 0;
      if (a > env[k]) env[k] = a;
    }
    this.at = end;
    if (end === data.length) {
      this.at = 0;
      this.done = ++this.channel >= this.buffer.numberOfChannels;
    }
  }

  // The whole envelope, its remaining samples taken now.
  finish() {
    while (!this.done) this.step(Infinity);
    return this.env;
  }
}

// The curve of audio/mixer.cpp's soft knee for sums of -2..2, at the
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
