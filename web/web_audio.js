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
    source.connect(this.ctx.destination);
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
