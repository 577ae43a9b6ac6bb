// The learner's microphone in the page, for the app's WebMicrophone
// (reached as Module.tabuhMicrophone). Nothing is asked of the browser
// until the app opens it (the learner asked to play along): then
// getUserMedia is asked for a microphone with echo cancellation and with
// neither noise suppression nor gain control (both would blunt a stroke's
// attack), and the capture worklet (mic_capture.js) is loaded into the
// page's AudioContext. While the browser's answer is awaited the state is
// 'pending'; a refusal or no device ends in 'failed' with the reason in a
// few words, and nothing is captured. Once open, the worklet's blocks of
// 48 kHz frames are queued in a bounded ring on the page's thread, which
// the app drains into its memory once a display frame; frames that find
// the ring full are dropped and counted. Closing stops the tracks and
// disconnects the nodes. A browser whose context cannot take a microphone
// at its own rate gets a context of its own for the capture.
export const RING_FRAMES = 65536; // about 1.4 s at 48 kHz

// A bounded queue of frames, written in blocks and read in any amount.
export class FrameRing {
  constructor(size = RING_FRAMES) {
    this.data = new Float32Array(size);
    this.clear();
  }

  clear() {
    this.written = 0;
    this.taken = 0;
    this.dropped = 0;
  }

  // Frames waiting to be read.
  get length() {
    return this.written - this.taken;
  }

  // Queues a block; what does not fit is dropped and counted.
  write(block) {
    const size = this.data.length;
    const n = Math.min(block.length, size - this.length);
    const at = this.written % size, first = Math.min(n, size - at);
    this.data.set(block.subarray(0, first), at);
    if (n > first) this.data.set(block.subarray(first, n), 0);
    this.written += n;
    this.dropped += block.length - n;
  }

  // Moves up to out.length waiting frames into out; how many it moved.
  read(out) {
    const size = this.data.length;
    const n = Math.min(out.length, this.length);
    const at = this.taken % size, first = Math.min(n, size - at);
    out.set(this.data.subarray(at, at + first), 0);
    if (n > first) out.set(this.data.subarray(0, n - first), first);
    this.taken += n;
    return n;
  }
}

// Why getUserMedia failed, as the learner is told.
export function refusal(error) {
  const name = error && error.name;
  if (name === 'NotAllowedError' || name === 'SecurityError') return 'Microphone refused';
  if (name === 'NotReadableError' || name === 'AbortError') return 'Microphone in use';
  return 'No microphone';
}

export class WebMicrophone {
  // audio: the page's WebAudio (its context hosts the capture); workletUrl: mic_capture.js, as the page names it.
  constructor(audio, workletUrl) {
    this.audio = audio;
    this.workletUrl = workletUrl;
    this.ring = new FrameRing();
    this.state = 'closed'; // 'pending', 'open', 'failed'
    this.error = '';
    this.asked = 0;        // each open's number: an answer to an older one is let go
    this.stream = null;
    this.source = null;
    this.node = null;
    this.ownContext = null; // the capture's own context, where the page's could not take the microphone
    this.modules = new Map(); // context -> the worklet's loading
  }

  // Asks for the microphone; false (and the reason) when it cannot be had at all, else true and 'pending'.
  open() {
    this.close();
    this.ring.clear();
    this.error = '';
    const media = navigator.mediaDevices;
    if (!media || !media.getUserMedia || !window.AudioWorkletNode) {
      this.fail('No microphone');
      return false;
    }
    const asked = ++this.asked;
    this.state = 'pending';
    this.audio.resume(); // the learner's tap: the context runs, so the capture does
    const constraints = { audio: { echoCancellation: true, noiseSuppression: false, autoGainControl: false, channelCount: 1 } };
    media.getUserMedia(constraints).then(
      (stream) => this.connect(asked, stream).catch((e) => {
        for (const t of stream.getTracks()) t.stop();
        if (asked === this.asked) this.fail(e && e.message ? `No microphone (${e.message})` : 'No microphone');
      }),
      (e) => { if (asked === this.asked) this.fail(refusal(e)); });
    return true;
  }

  fail(why) {
    this.release();
    this.state = 'failed';
    this.error = why;
  }

  // The worklet loaded into a context, once.
  module(ctx) {
    if (!this.modules.has(ctx)) {
      const loading = ctx.audioWorklet.addModule(this.workletUrl);
      loading.catch(() => this.modules.delete(ctx));
      this.modules.set(ctx, loading);
    }
    return this.modules.get(ctx);
  }

  async connect(asked, stream) {
    let ctx = this.audio.ctx;
    await this.module(ctx);
    if (asked !== this.asked) {
      for (const t of stream.getTracks()) t.stop();
      return;
    }
    let source;
    try {
      source = ctx.createMediaStreamSource(stream);
    } catch (e) {
      // A context at another rate than the microphone's (some browsers cannot mix them): one of the microphone's own.
      const Ctx = window.AudioContext || window.webkitAudioContext;
      ctx = this.ownContext = new Ctx();
      await this.module(ctx);
      if (asked !== this.asked) {
        for (const t of stream.getTracks()) t.stop();
        return;
      }
      source = ctx.createMediaStreamSource(stream);
      ctx.resume().catch(() => {});
    }
    const node = new AudioWorkletNode(ctx, 'tabuh-mic-capture',
      { numberOfInputs: 1, numberOfOutputs: 0, channelCount: 1, channelCountMode: 'explicit', channelInterpretation: 'speakers' });
    // The newest frame of a message was heard when the worklet posted it, less the track's own buffering.
    const track = stream.getAudioTracks()[0];
    const settings = track && track.getSettings ? track.getSettings() : {};
    this.trackLatencyS = Number.isFinite(settings.latency) ? settings.latency : 0;
    node.port.onmessage = (e) => {
      this.ring.write(e.data);
      this.newestAt = performance.now();
    };
    source.connect(node);
    this.stream = stream;
    this.source = source;
    this.node = node;
    this.state = 'open';
  }

  // 0 closed, 1 waiting on the learner's answer, 2 open, 3 failed (see error).
  stateCode() {
    return { closed: 0, pending: 1, open: 2, failed: 3 }[this.state];
  }

  // Moves up to count waiting frames into heap (a Float32Array) from index on; how many it moved.
  read(heap, index, count) {
    return this.ring.read(heap.subarray(index, index + count));
  }

  get dropped() {
    return this.ring.dropped;
  }

  // How long ago, in seconds, the newest frame that came was heard (0 before any came).
  delay() {
    if (this.newestAt === undefined) return 0;
    return (performance.now() - this.newestAt) / 1000 + this.trackLatencyS;
  }

  // Stops the tracks and lets the nodes go; an answer still on its way is let go when it comes.
  close() {
    ++this.asked;
    this.release();
    this.state = 'closed';
  }

  release() {
    if (this.node) {
      this.node.port.onmessage = null;
      this.node.port.postMessage('stop');
      this.node.disconnect();
    }
    if (this.source) this.source.disconnect();
    if (this.stream) for (const t of this.stream.getTracks()) t.stop();
    if (this.ownContext) {
      this.modules.delete(this.ownContext);
      this.ownContext.close().catch(() => {});
    }
    this.stream = this.source = this.node = this.ownContext = null;
    this.newestAt = undefined;
    this.trackLatencyS = 0;
  }
}
