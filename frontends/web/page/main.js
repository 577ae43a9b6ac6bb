// The page around the app: it checks what the browser offers, loads the
// font and what the intro shows, starts the app (tabuh-web.js) and hands
// it the canvas's size, the pointer, the keys and the history's Back; it
// paints what the app hands back and plays its sounds through WebAudio.
// The rest of the pictures and the sounds come after the first frame, in
// the order a learner reaches them; a picture is decoded only while a
// screen near the current one shows it (see picture_store.js). Every file
// is asked for under the page's version (version.json), so that the
// service worker answers from that version's cache and no cache on the way
// hands out another's.
import { Painter, decodeDrawList } from './painter.js';
import { PictureStore } from './picture_store.js';
import { WebAudio } from './web_audio.js';
import { WebMicrophone } from './web_microphone.js';
import { WebVideo } from './web_video.js';

const FONT = 'Tabuh Sans';
const canvas = document.getElementById('stage');
const message = document.getElementById('message');
let version = '';  // the page's version, as ?v=... ('' where the site names none)

function say(text) {
  message.textContent = text;
  message.classList.add('shown');
}

// A site file's address under the page's version.
function versioned(path) {
  return version ? `${path}?v=${version}` : path;
}

// Fetches an asset, or throws naming it.
async function fetchAsset(path) {
  let res;
  try {
    res = await fetch(versioned('assets/' + path));
  } catch (e) {
    throw new Error(`Tabuh could not load assets/${path} (${e.message}).`);
  }
  if (!res.ok) throw new Error(`Tabuh could not load assets/${path} (${res.status} ${res.statusText}).`);
  return res;
}

// The version this page belongs to: as the page names it (the build writes
// it in), else from the site's version file; '' when the site has neither.
async function readVersion() {
  const named = document.querySelector('meta[name="tabuh-version"]');
  if (named && /^[0-9a-f]+$/.test(named.content)) {
    version = named.content;
    return;
  }
  try {
    const res = await fetch('version.json', { cache: 'no-cache' });
    if (res.ok) version = (await res.json()).version || '';
  } catch (e) {
    // no version file to be had: the files are asked for by their names alone
  }
}

async function loadFonts() {
  const files = ['assets/fonts/DejaVuSans.woff2', 'assets/fonts/DejaVuSans-Bold.woff2'];
  const faces = [new FontFace(FONT, `url(${versioned(files[0])})`, { weight: 'normal' }),
                 new FontFace(FONT, `url(${versioned(files[1])})`, { weight: 'bold' })];
  for (const [i, f] of faces.entries()) {
    try {
      await f.load();
    } catch (e) {
      throw new Error(`Tabuh could not load its font ${files[i]}.`);
    }
    document.fonts.add(f);
  }
}

// Each picture's size in the originals (from the asset index), whose pixels
// per stage unit are four, two for the full-stage grounds.
const pictureSizes = new Map();
const rasterScale = (name) => (name.startsWith('bg_') || name === 'panel' ? 2 : 4);
let decodedScale = 0; // the stage's scale the pictures were decoded for

// The stage's pixels per unit in the canvas.
function stageScale() {
  return Math.min(pixelsW / 800, pixelsH / 480);
}

// A picture's file, as a blob.
async function fetchPicture(name) {
  return (await fetchAsset(`pictures/${name}.webp`)).blob();
}

// The intro's pictures, packed in one file (one request on a slow network):
// a line "TABUH-PICTURES 1", a line "NAME LENGTH" for each, an empty line,
// then their WebP files one after another. A map of each name to its file.
const PACK = 'pictures/intro.pack';
async function fetchPack() {
  const bytes = new Uint8Array(await (await fetchAsset(PACK)).arrayBuffer());
  const corrupt = () => new Error(`Tabuh could not read assets/${PACK}: it is not a pack of pictures.`);
  let end = 0;
  while (end + 1 < bytes.length && !(bytes[end] === 10 && bytes[end + 1] === 10)) ++end;
  if (end + 1 >= bytes.length) throw corrupt();
  const [magic, ...lines] = new TextDecoder().decode(bytes.subarray(0, end)).split('\n');
  if (magic !== 'TABUH-PICTURES 1') throw corrupt();
  const files = new Map();
  let at = end + 2;
  for (const line of lines) {
    const m = /^(\S+) (\d+)$/.exec(line);
    if (!m || files.has(m[1]) || at + Number(m[2]) > bytes.length) throw corrupt();
    files.set(m[1], new Blob([bytes.subarray(at, at + Number(m[2]))], { type: 'image/webp' }));
    at += Number(m[2]);
  }
  if (at !== bytes.length) throw corrupt();
  return files;
}

// A picture, decoded from its file at the size it is drawn at on this
// canvas (never larger than its file).
async function loadPicture(name, blob) {
  const [w, h] = pictureSizes.get(name) || [0, 0];
  const k = stageScale() / rasterScale(name);
  decodedScale = Math.max(decodedScale, stageScale());
  try {
    const whole = await createImageBitmap(blob);
    const rw = Math.round(w * k), rh = Math.round(h * k);
    if (!w || rw >= whole.width || rw < 1 || rh < 1) return whole;
    whole.close();
    return await createImageBitmap(blob, { resizeWidth: rw, resizeHeight: rh, resizeQuality: 'high' });
  } catch (e) {
    throw new Error(`Tabuh could not decode assets/pictures/${name}.webp.`);
  }
}

// What the intro shows (its ground, the drums, the logo): all the first frame waits for.
const INTRO = /^(bg_shell|logo|inst_.*)$/;
// The order the rest is fetched in: the main menu's icons, then the sections'
// grounds and panels, the pads' and the levels' pictures, the end pictures last.
const PICTURE_ORDER = [/^icon_/, /^(bg_|panel)/, /^(stroke_|tier_|[CDST]$)/, /^(Catcher|lane_|meter_|misCatcher|coach_)/];
function pictureRank(name) {
  const i = PICTURE_ORDER.findIndex((r) => r.test(name));
  return i < 0 ? PICTURE_ORDER.length : i;
}

// Runs jobs a few at a time, in their order; each job's failure goes to onError.
async function inTurn(jobs, parallel, onError) {
  let next = 0;
  const worker = async () => {
    while (next < jobs.length) {
      const job = jobs[next++];
      await job().catch(onError);
    }
  };
  await Promise.all(Array.from({ length: parallel }, worker));
}

function parseIndex(text) {
  const pictures = [], sounds = [];
  for (const line of text.split('\n')) {
    const w = line.trim().split(/\s+/);
    if (w[0] === 'picture') {
      pictures.push(w[1]);
      pictureSizes.set(w[1], [Number(w[2]), Number(w[3])]);
    }
    else if (w[0] === 'sound') sounds.push({ name: w[1], frames: Number(w[3]) || 0 });
  }
  // The pads' strokes (a few seconds at most) apart from the levels' songs.
  const strokes = sounds.filter((s) => s.frames < 4 * 48000).map((s) => s.name);
  const songs = sounds.filter((s) => s.frames >= 4 * 48000).map((s) => s.name);
  return { pictures, strokes, songs };
}

// ---- Back, leaving, full screen ------------------------------------------------

let app = null;
let guarded = false; // whether our guard entry is on top of the history
let left = false;

function guard() {
  history.pushState({ tabuhGuard: true }, '');
  guarded = true;
}

// The app ended: leave the page as Back would, or show a quiet end where it cannot be left.
function leave() {
  if (left) return;
  left = true;
  const steps = guarded ? 2 : 1;
  guarded = false;
  history.go(-steps);
  setTimeout(() => {
    canvas.style.display = 'none';
    say('Sampai jumpa! Tabuh has ended; you can close this page.');
  }, 400);
}

window.addEventListener('popstate', () => {
  if (!app || left) return;
  guarded = false;
  if (app._tabuh_back()) guard(); // consumed: stay, with a new guard
}, false);

// Full screen is asked on the first touch (or click), and again on the
// next touch after it was lost (the user left it, or the page was hidden).
let askFullscreen = true;
function askFullscreenNow(pointerType) {
  if (!askFullscreen) return;
  askFullscreen = false;
  const root = document.documentElement;
  if (root.requestFullscreen && !document.fullscreenElement) {
    root.requestFullscreen({ navigationUI: 'hide' })
      .then(() => screen.orientation && screen.orientation.lock ? screen.orientation.lock('landscape') : null)
      .then(() => document.body.classList.add('locked'))
      .catch(() => {}); // the browser keeps its own way: the page adapts
  }
  lostFullscreenAsksAgain = lostFullscreenAsksAgain || pointerType === 'touch';
}
let lostFullscreenAsksAgain = false; // only a touch screen's user is asked again
document.addEventListener('fullscreenchange', () => {
  if (document.fullscreenElement) return;
  document.body.classList.remove('locked');
  if (lostFullscreenAsksAgain) askFullscreen = true;
});

// ---- hidden and shown, and the screen kept awake -------------------------------------
// While the page is hidden the app's clock stands still, its sound is
// suspended and a playing lesson pauses (as a phone's own player does);
// on its return the app goes on from where it stood. The screen is kept
// awake while a level runs or a lesson plays.

let wakeLock = null;     // the held lock, or the request under way
let wantAwake = false;   // whether the app wants it now
let refusedAt = -1e9;    // when the browser last refused one: not asked again for a while
function keepAwake() {
  wantAwake = !!app && !document.hidden && app._tabuh_keep_awake() === 1;
  if (wantAwake && !wakeLock && navigator.wakeLock && performance.now() - refusedAt > 5000) {
    const asked = navigator.wakeLock.request('screen');
    wakeLock = asked;
    asked.then((lock) => {
      if (wakeLock !== asked || !wantAwake) {
        lock.release().catch(() => {}); // no longer wanted meanwhile
        if (wakeLock === asked) wakeLock = null;
        return;
      }
      wakeLock = lock;
      lock.addEventListener('release', () => { if (wakeLock === lock) wakeLock = null; });
    }, () => {
      if (wakeLock === asked) wakeLock = null;
      refusedAt = performance.now(); // no gesture yet, or a battery saver: asked again later
    });
  } else if (!wantAwake && wakeLock && wakeLock.release) {
    wakeLock.release().catch(() => {});
    wakeLock = null;
  }
}

function wireLifecycle(audio, video) {
  document.addEventListener('visibilitychange', () => {
    if (!app) return;
    if (document.hidden) {
      app._tabuh_hidden(1);
      audio.hide();
      video.pause();
      wakeLock = null; // the browser releases it with the page; taken again on its return
    } else {
      app._tabuh_hidden(0);
      audio.shown();
      keepAwake();
    }
  });
}

// ---- the canvas and its input ----------------------------------------------------

let pixelsW = 0, pixelsH = 0;
let firstPainted = false;
let endIntro = () => {};
const introOver = new Promise((resolve) => { endIntro = resolve; }); // the intro gave way to the main menu
let loadRest = () => {};
let canvasLeft = 0, canvasTop = 0; // where the canvas is in the window, kept from the last fit
// The canvas's backing store holds at most this many pixels: twice the
// stage's, past which a phone's eye gains little and its paint loses
// frames; never so few that the stage has fewer pixels than its own.
const PIXEL_BUDGET = 2 * 800 * 480;
function fitCanvas() {
  const r = canvas.getBoundingClientRect();
  canvasLeft = r.left;
  canvasTop = r.top;
  const cssW = canvas.clientWidth, cssH = canvas.clientHeight;
  let dpr = window.devicePixelRatio || 1;
  if (cssW * cssH * dpr * dpr > PIXEL_BUDGET) {
    const stageW = Math.max(1, Math.min(cssW, (cssH * 800) / 480));
    dpr = Math.max(Math.sqrt(PIXEL_BUDGET / (cssW * cssH)), Math.min(dpr, 800 / stageW));
  }
  pixelsW = Math.max(1, Math.round(cssW * dpr));
  pixelsH = Math.max(1, Math.round(cssH * dpr));
  if (canvas.width !== pixelsW || canvas.height !== pixelsH) {
    canvas.width = pixelsW;
    canvas.height = pixelsH;
  }
  if (app) app._tabuh_canvas(cssW, cssH, pixelsW, pixelsH);
  if (decodedScale && stageScale() > decodedScale * 1.15) redecode(); // the pictures would look soft
}
let redecode = () => {};

const KEYS = { ' ': 'Space', ArrowLeft: 'Left', ArrowRight: 'Right', ArrowUp: 'Up', ArrowDown: 'Down', Enter: 'Return' };

function wireInput(audio) {
  const kinds = { pointerdown: 0, pointermove: 1, pointerup: 2, pointercancel: 3, pointerleave: 4 };
  for (const type of Object.keys(kinds)) {
    canvas.addEventListener(type, (e) => {
      e.preventDefault();
      // The sound's context resumes first, within the touch itself (a
      // phone starts it suspended), so that the stroke the app starts
      // next sounds; then the app, before anything else is done.
      if (type === 'pointerdown') audio.resume();
      const mouseLike = e.pointerType === 'mouse' || e.pointerType === 'pen';
      app._tabuh_pointer(kinds[type], e.pointerId, mouseLike ? 1 : 0, e.button, e.clientX - canvasLeft, e.clientY - canvasTop);
      if (type === 'pointerdown') {
        askFullscreenNow(e.pointerType);
        refusedAt = -1e9; // a touch is a gesture: the screen's lock may be asked again
        keepAwake();
        try {
          canvas.setPointerCapture(e.pointerId); // its moves and release come here even off the canvas
        } catch (err) {
          // not an active pointer (a made-up event): nothing to capture
        }
      }
    }, { passive: false });
  }
  for (const type of ['contextmenu', 'touchstart', 'touchmove', 'gesturestart', 'dblclick']) {
    canvas.addEventListener(type, (e) => e.preventDefault(), { passive: false });
  }
  window.addEventListener('keydown', (e) => {
    if (e.repeat) return;
    audio.resume();
    if (e.key === 'Escape' || e.key === 'BrowserBack') {
      e.preventDefault();
      app._tabuh_back();
      return;
    }
    const name = KEYS[e.key] || (e.key.length === 1 ? e.key.toUpperCase() : e.key);
    const bytes = new TextEncoder().encode(name + '\0');
    const ptr = app._malloc(bytes.length);
    app.HEAPU8.set(bytes, ptr);
    if (app._tabuh_key(ptr)) e.preventDefault();
    app._free(ptr);
  });
  new ResizeObserver(fitCanvas).observe(canvas);
  window.addEventListener('resize', fitCanvas);
}

// ---- start-up ----------------------------------------------------------------------

async function start() {
  const AudioCtx = window.AudioContext || window.webkitAudioContext;
  if (typeof WebAssembly !== 'object' || !AudioCtx) {
    say('Tabuh needs a browser with WebAssembly and Web Audio; please open it in an up-to-date browser.');
    return;
  }
  await readVersion();
  const fonts = loadFonts();
  const app_ = import(`./${versioned('tabuh-web.js')}`);
  const pack = fetchPack();
  pack.catch(() => {}); // reported where it is awaited
  const [artwork, indexText] = await Promise.all([
    fetchAsset('artwork/screens.json').then((r) => r.arrayBuffer()),
    fetchAsset('asset_index.txt').then((r) => r.arrayBuffer()),
  ]);
  const index = parseIndex(new TextDecoder().decode(indexText));
  fitCanvas(); // the canvas's size, for the pictures' decoding
  let painter = null;
  const store = new PictureStore(loadPicture, (name) => {
    if (!painter || !painter.lacked(name)) return; // not on the stage: nothing to paint again
    painter.dropLayer(); // a kept layer lacks it
    if (app) app._tabuh_redraw();
  });
  store.onError((e) => say(e.message));
  const intro = index.pictures.filter((n) => INTRO.test(n));
  store.want(intro, []);
  await Promise.all(intro.map(async (n) => { // all decoded at once, as soon as their pack is here
    store.addFile(n, (await pack).get(n) || await fetchPicture(n)); // one the pack lacks: on its own
    await store.ready([n]);
  }));
  await fonts;

  const audio = new WebAudio();
  painter = new Painter(canvas, store.decoded, FONT);
  window.tabuhPainter = painter; // for the page's tests and benchmarks: what paints the stage
  // After the first frame, the rest in the order a learner reaches it: the
  // pictures' files kept as they come (the store decodes those a near
  // screen shows, one at a time), the sounds' files fetched a few at a
  // time and decoded in their turn, one at a time, once the intro is over
  // (so that the page's thread keeps to the intro's frames). Then the
  // worker may keep the whole version.
  loadRest = async () => {
    const picture = (n) => ({
      fetch: () => fetchPicture(n),
      take: (file) => store.addFile(n, file),
    });
    const sound = (n) => {
      const url = versioned(`assets/sounds/${n}.ogg`);
      const failed = () => {
        throw new Error(`Tabuh could not load assets/sounds/${n}.ogg.`);
      };
      return {
        fetch: () => audio.fetch(url).catch(failed),
        decode: (bytes) => audio.decode(n, bytes).catch(failed),
      };
    };
    redecode = () => {
      decodedScale = stageScale();
      store.redecodeAll();
    };
    const rest = index.pictures.filter((n) => !store.files.has(n)).sort((a, b) => pictureRank(a) - pictureRank(b));
    const sections = rest.filter((n) => pictureRank(n) < 2), others = rest.filter((n) => pictureRank(n) >= 2);
    // The menus' pictures, the pads' strokes, the pads' and levels' pictures, the songs.
    const jobs = [...sections.map(picture), ...index.strokes.map(sound), ...others.map(picture), ...index.songs.map(sound)];
    let decoding = Promise.resolve();
    await inTurn(jobs.map((job) => async () => {
      const bytes = job.fetch();
      if (job.take) {
        job.take(await bytes);
        return;
      }
      bytes.catch(() => {}); // reported by its decoding, in its turn
      const turn = decoding.then(async () => {
        await introOver;
        await job.decode(await bytes);
      });
      decoding = turn.catch((e) => say(e.message));
      await bytes.catch(() => {});
    }), 3, (e) => say(e.message));
    await decoding;
    registerWorker();
  };
  let held = false; // a paint waits for its pictures
  const video = new WebVideo(versioned);
  const microphone = new WebMicrophone(audio, versioned('mic_capture.js')); // asks nothing until the learner plays along
  const { default: createTabuh } = await app_;
  app = await createTabuh({
    locateFile: (file, prefix) => prefix + versioned(file),
    tabuhPictures: (text) => {
      const [now, ahead] = text.split('\n').map((l) => l.split(' ').filter((n) => n));
      store.want(now, ahead || []);
    },
    tabuhPaint: (bytes) => {
      const items = decodeDrawList(bytes);
      // A picture let go (or not yet decoded) is decoded first: until then
      // the canvas keeps what it shows, and the app paints again after.
      const waiting = store.missing(items);
      if (waiting.length) {
        if (!held) {
          held = true;
          store.ready(waiting).then(() => {
            held = false;
            app._tabuh_redraw();
          });
        }
        return;
      }
      painter.paintList(items, pixelsW, pixelsH); // a lesson's box is left a hole, the element behind it
      video.showIn(painter.videoRect && video.hasPicture() ? painter.videoRect : null, canvas);
      keepAwake();
      if (!firstPainted) {
        firstPainted = true;
        performance.mark('tabuh-first-frame'); // for measurements of the start-up
        document.getElementById('icon').href = 'assets/icons/icon-192.png'; // not before: it would slow the intro's files
        setTimeout(loadRest, 0); // the rest loads while the intro plays
        // The intro's last frame may already be the menu's picture (nothing
        // new is painted when it gives way): its end is looked for apart.
        const watch = setInterval(() => {
          if (app.UTF8ToString(app._tabuh_screen()) === '') return;
          clearInterval(watch);
          endIntro();
        }, 50);
      }
    },
    tabuhLeave: leave,
    tabuhAudio: audio,
    tabuhVideo: video,
    tabuhMicrophone: microphone,
  });
  const hand = (path, buffer) => {
    const bytes = new Uint8Array(buffer);
    const ptr = app._malloc(bytes.length || 1);
    app.HEAPU8.set(bytes, ptr);
    const p = app._malloc(app.lengthBytesUTF8(path) + 1);
    app.stringToUTF8(path, p, app.lengthBytesUTF8(path) + 1);
    app._tabuh_file(p, ptr, bytes.length);
    app._free(p);
    app._free(ptr);
  };
  hand('artwork/screens.json', artwork);
  hand('asset_index.txt', indexText);
  guard();
  wireInput(audio);
  wireLifecycle(audio, video);
  fitCanvas();
  const error = app.UTF8ToString(app._tabuh_start());
  if (error) {
    say(`Tabuh could not start: ${error}`);
    return;
  }
  fitCanvas();
  window.tabuh = app; // for the page's tests: the screen, its buttons, the lesson's player
  window.tabuhVideo = video;
  window.tabuhMicrophone = microphone;
  window.tabuhPictures = store; // and the pictures held
}

// Offline and installing need a secure context (https, or this machine's
// localhost); elsewhere the app runs as it is, and says so once, quietly.
// The worker is registered once the page has what it needs, so that its
// fetches never hold up the page's own.
let registered = false;
function registerWorker() {
  if (registered) return;
  registered = true;
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch((e) => console.info(`Tabuh works online only here: ${e.message}`));
  } else {
    console.info('Tabuh works online only here: offline use needs https.');
  }
}

start().catch((e) => say(e.message));
