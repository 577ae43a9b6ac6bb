// The lessons' player on the page: one <video> element that the app's video
// backend drives (load, play, pause, stop, close, seeks, volume, mute,
// speed, the captions setting) and reads back once a frame. A lesson is
// fetched whole when its screen loads it, in the format this browser plays
// (WebM with VP9/Opus first, else MP4 with H.264/AAC), through the service
// worker, which keeps a copy for offline use; a lesson that cannot be
// fetched or played gives the player's error state with its reason. The
// small files beside a lesson (its captions and chapters) are fetched when
// the app asks for them and handed over as text: the app reads the cues
// and draws the captions itself, as on the desktop.

const FORMATS = [
  { ext: '.webm', type: 'video/webm; codecs="vp9, opus"' },
  { ext: '.mp4', type: 'video/mp4; codecs="avc1.42E01E, mp4a.40.2"' },
];

// The volume slider's 0..100 as the element's gain: even steps of loudness
// (a quarter of the slider is about -20 dB), the same curve as the desktop's.
export function sliderGain(volume) {
  return Math.pow(Math.max(0, Math.min(1, volume / 100)), 1.66);
}

const OUT_OF_SIGHT = 'position:fixed;left:0;top:0;width:2px;height:2px;opacity:0;pointer-events:none;z-index:0';

export class WebVideo {
  // address: a site file's address as the page asks for it (under its version).
  constructor(address = (path) => path) {
    this.address = address;
    const v = document.createElement('video');
    v.playsInline = true;
    v.preload = 'auto';
    // In the document (some browsers decode only such), behind the canvas,
    // which leaves the lesson's box a hole for it (see showIn); out of sight
    // while no lesson shows. Painting its frames into the canvas instead
    // would have the browser keep a copy of every frame drawn.
    v.style.cssText = OUT_OF_SIGHT;
    this.shownAt = '';
    document.body.appendChild(v);
    this.element = v;
    this.format = FORMATS.find((f) => v.canPlayType(f.type) === 'probably') ||
      FORMATS.find((f) => v.canPlayType(f.type) !== '') || null;
    this.generation = 0;
    this.url = null;
    this.volume = 100;
    this.side = new Map(); // path -> { state: 0 waiting | 1 missing | 2 read, text }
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
    this.captionsVisible = true;
  }

  // Opens a lesson (its native file name; the format played is chosen here), paused at the start.
  load(file) {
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
  }

  // The whole file, its progress kept in fill; throws with the reason it cannot be had.
  async fetchLesson(path) {
    let res;
    try {
      res = await fetch(this.address(path));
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

  setVolume(volume) {
    this.volume = Math.max(0, Math.min(100, volume));
    this.element.volume = sliderGain(this.volume);
  }
  setMuted(muted) { this.element.muted = muted; }
  setCaptionsVisible(visible) { this.captionsVisible = visible; }
  // The playback rate; the pitch stays (the element keeps it by default).
  setSpeed(speed) {
    const v = this.element;
    v.preservesPitch = true;
    v.defaultPlaybackRate = v.playbackRate = Math.max(0.25, Math.min(2, speed));
  }

  // A small text file beside a lesson: { state: 0 still on its way, 1 missing, 2 read; text }.
  sideFile(path) {
    let f = this.side.get(path);
    if (!f) {
      f = { state: 0, text: '' };
      this.side.set(path, f);
      fetch(this.address(path)).then((r) => (r.ok ? r.text() : null)).then((text) => {
        f.state = text === null ? 1 : 2;
        f.text = text || '';
      }).catch(() => { f.state = 1; });
    }
    return f;
  }

  // Whether there is a picture to draw.
  hasPicture() { return !!this.url && this.element.readyState >= 2; }

  // Shows the picture in a box of the canvas's device pixels (its shape
  // kept, on black), behind the canvas; null: out of sight.
  showIn(box, canvas) {
    let style = OUT_OF_SIGHT;
    if (box) {
      const r = canvas.getBoundingClientRect();
      const kx = r.width / canvas.width, ky = r.height / canvas.height;
      style = `position:fixed;left:${r.left + box.x * kx}px;top:${r.top + box.y * ky}px;width:${box.w * kx}px;` +
        `height:${box.h * ky}px;object-fit:contain;background:#000;pointer-events:none;z-index:0`;
    }
    if (style !== this.shownAt) {
      this.element.style.cssText = style;
      this.shownAt = style;
    }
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
      volume: this.volume,
      muted: v.muted,
      captionsVisible: this.captionsVisible,
      speed: v.playbackRate,
      error: this.error,
    };
  }
}
