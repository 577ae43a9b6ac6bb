// The lessons' player on the page: one <video> element that the app's video
// backend drives (load, play, pause, stop, close, seeks, volume, mute,
// captions) and reads back once a frame. A lesson is fetched whole when its
// screen loads it, in the format this browser plays (WebM with VP9/Opus
// first, else MP4 with H.264/AAC), through the service worker, which keeps
// a copy for offline use; a lesson that cannot be fetched or played gives
// the player's error state with its reason. The captions come from the
// lesson's WebVTT file; the painter draws the cue of the moment over the
// picture, raised by the lift the app sets (clear of its control bar).

const FORMATS = [
  { ext: '.webm', type: 'video/webm; codecs="vp9, opus"' },
  { ext: '.mp4', type: 'video/mp4; codecs="avc1.42E01E, mp4a.40.2"' },
];

// "hh:mm:ss.mmm" or "mm:ss.mmm" in seconds.
function cueTime(text) {
  const parts = text.trim().split(':').map(Number);
  return parts.reduce((t, p) => t * 60 + p, 0);
}

// The cues of a WebVTT text: [{ start, end, text }].
export function parseVtt(text) {
  const cues = [];
  for (const block of text.replace(/\r/g, '').split(/\n\n+/)) {
    const lines = block.split('\n');
    const at = lines.findIndex((l) => l.includes('-->'));
    if (at < 0) continue;
    const [from, to] = lines[at].split('-->');
    const start = cueTime(from), end = cueTime(to.trim().split(/\s+/)[0]);
    if (!Number.isFinite(start) || !Number.isFinite(end)) continue;
    cues.push({ start, end, text: lines.slice(at + 1).join('\n').replace(/<[^>]*>/g, '') });
  }
  return cues;
}

export class WebVideo {
  constructor() {
    const v = document.createElement('video');
    v.playsInline = true;
    v.preload = 'auto';
    // In the document (some browsers decode only such), but out of sight:
    // the painter draws its picture on the canvas.
    v.style.cssText = 'position:fixed;left:0;top:0;width:2px;height:2px;opacity:0;pointer-events:none';
    document.body.appendChild(v);
    this.element = v;
    this.format = FORMATS.find((f) => v.canPlayType(f.type) === 'probably') ||
      FORMATS.find((f) => v.canPlayType(f.type) !== '') || null;
    this.generation = 0;
    this.url = null;
    this.reset();
    v.addEventListener('waiting', () => { this.waiting = true; });
    for (const e of ['playing', 'canplay', 'seeked', 'pause']) v.addEventListener(e, () => { this.waiting = false; });
    v.addEventListener('error', () => {
      if (!this.url) return;
      const codes = { 1: 'aborted', 2: 'network error', 3: 'cannot decode it', 4: 'format not supported' };
      this.error = `this browser cannot play it (${codes[v.error && v.error.code] || 'unknown error'})`;
    });
  }

  reset() {
    this.error = '';
    this.fetching = false;
    this.fill = 0;
    this.wantPlay = false;
    this.waiting = false;
    this.cues = [];
    this.captionsVisible = true;
    this.lift = 0;
  }

  // Opens a lesson (its native file name; the format played is chosen here) and its captions, paused at the start.
  load(file, captions) {
    this.close();
    const generation = this.generation;
    if (!this.format) {
      this.error = 'this browser plays neither WebM (VP9) nor MP4 (H.264) video';
      return;
    }
    const path = file.replace(/\.[^./]*$/, '') + this.format.ext;
    this.fetching = true;
    this.fetchLesson(path).then((blob) => {
      if (generation !== this.generation) return;
      this.fetching = false;
      this.url = URL.createObjectURL(blob);
      this.element.src = this.url;
      this.element.load();
      if (this.wantPlay) this.play();
    }).catch((e) => {
      if (generation !== this.generation) return;
      this.fetching = false;
      this.error = e.message;
    });
    if (captions) {
      fetch(captions).then((r) => (r.ok ? r.text() : '')).then((text) => {
        if (generation === this.generation) this.cues = parseVtt(text);
      }).catch(() => {}); // no captions: the lesson plays without them
    }
  }

  // The whole file, its progress kept in fill; throws with the reason it cannot be had.
  async fetchLesson(path) {
    let res;
    try {
      res = await fetch(path);
    } catch (e) {
      throw new Error(`${path} could not be fetched (offline, and not kept from an earlier visit)`);
    }
    if (!res.ok) throw new Error(`${path} could not be fetched (${res.status} ${res.statusText})`);
    const total = Number(res.headers.get('content-length')) || 0;
    if (!res.body || !total) return res.blob();
    const reader = res.body.getReader();
    const chunks = [];
    let got = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      got += value.length;
      this.fill = Math.min(1, got / total);
    }
    return new Blob(chunks, { type: this.format.type.split(';')[0] });
  }

  play() {
    this.wantPlay = true;
    if (!this.url || this.error) return;
    const p = this.element.play();
    if (p) p.catch(() => {}); // refused (no gesture yet): it stays paused
  }

  pause() {
    this.wantPlay = false;
    if (this.url) this.element.pause();
  }

  stop() {
    this.pause();
    if (this.url && this.element.readyState >= 1) this.element.currentTime = 0;
  }

  // Closes the lesson: playback ends, the picture goes, a fetch under way is forgotten.
  close() {
    ++this.generation;
    const v = this.element;
    v.pause();
    if (this.url) {
      v.removeAttribute('src');
      v.load();
      URL.revokeObjectURL(this.url);
      this.url = null;
    }
    this.reset();
  }

  seek(seconds, absolute, exact) {
    const v = this.element;
    if (!this.url || v.readyState < 1) return;
    const target = Math.max(0, Math.min(absolute ? seconds : v.currentTime + seconds, v.duration || 0));
    if (!exact && v.fastSeek) v.fastSeek(target);
    else v.currentTime = target;
  }

  setVolume(volume) { this.element.volume = Math.max(0, Math.min(1, volume / 100)); }
  setMuted(muted) { this.element.muted = muted; }
  setCaptionsVisible(visible) { this.captionsVisible = visible; }
  setCaptionLift(fraction) { this.lift = fraction; }

  // Whether there is a picture to draw.
  hasPicture() { return !!this.url && this.element.readyState >= 2; }

  // The caption of the moment ('' when hidden or none).
  caption() {
    if (!this.captionsVisible || !this.url) return '';
    const t = this.element.currentTime;
    const cue = this.cues.find((c) => t >= c.start && t < c.end);
    return cue ? cue.text : '';
  }

  status() {
    const v = this.element;
    const loaded = !!this.url && v.readyState >= 1 && Number.isFinite(v.duration);
    return {
      loaded,
      position: loaded ? v.currentTime : 0,
      duration: loaded ? v.duration : 0,
      paused: !loaded || v.paused || v.ended,
      ended: loaded && v.ended,
      buffering: !this.error && (this.fetching || (this.url && (v.readyState < 3 && (this.waiting || !loaded)))),
      fill: this.fetching ? this.fill : loaded ? 1 : 0,
      volume: v.volume * 100,
      muted: v.muted,
      captionsVisible: this.captionsVisible,
      error: this.error,
    };
  }
}
