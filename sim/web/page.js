// The page that hosts the test driver's web build. It copies the asset
// folder its host lists into the module's file system, starts the driver,
// and offers window.tabuhSim.handleAll(lines) to the host: each line a
// command whose characters are its bytes (0-255), answered in order by the
// driver's JSON lines, stopping after the command that ends the driver,
// with the PNGs of the shots taken (base64, each with its answer's index
// and path) for the host to write. In a build with the browser's painter,
// the font and the pictures are loaded before the first shot is taken.
import createWebSim from './tabuh-web-sim.js';

const kFamily = 'TabuhSans';

const kRoot = '/assets';

// Writes a JavaScript string into the module's memory as the given bytes; returns [pointer, length].
function put(mod, bytes) {
  const ptr = mod._malloc(bytes.length + 1);
  mod.HEAPU8.set(bytes, ptr);
  mod.HEAPU8[ptr + bytes.length] = 0;
  return [ptr, bytes.length];
}

async function loadAssets(mod) {
  const listing = await fetch('assets-list.json');
  if (!listing.ok)
    throw new Error('cannot read the asset list: HTTP ' + listing.status);
  const files = await listing.json();
  const made = new Set();
  const mkdirs = (path) => {
    const parts = path.split('/').slice(0, -1);
    for (let i = 1; i <= parts.length; ++i) {
      const dir = kRoot + '/' + parts.slice(0, i).join('/');
      if (!made.has(dir)) {
        mod.FS.mkdir(dir);
        made.add(dir);
      }
    }
  };
  mod.FS.mkdir(kRoot);
  window.tabuhSim.pictureFiles = files.filter((f) => f.startsWith('pictures/') && f.endsWith('.png'));
  await Promise.all(files.map(async (name) => {
    const r = await fetch('assets/' + name.split('/').map(encodeURIComponent).join('/'));
    if (!r.ok)
      throw new Error('cannot fetch the asset ' + name + ': HTTP ' + r.status);
    const bytes = new Uint8Array(await r.arrayBuffer());
    mkdirs(name);
    mod.FS.writeFile(kRoot + '/' + name, bytes);
  }));
}

// The shipped font and every picture at each shot scale, decoded at the
// size the desktop decodes them for that scale; loaded once, when a shot
// is first asked for.
class ShotPainter {
  constructor(mod, pictureFiles) {
    this.mod = mod;
    this.pictureFiles = pictureFiles;
    this.loaded = null;
    this.pictures = new Map();  // scale -> Map(name -> ImageBitmap)
    this.taken = [];
  }

  load() {
    if (!this.loaded)
      this.loaded = this.loadAll();
    return this.loaded;
  }

  async loadAll() {
    const { Painter } = await import('./painter.js');
    this.Painter = Painter;
    for (const [file, weight] of [['DejaVuSans.ttf', '400'], ['DejaVuSans-Bold.ttf', '700']]) {
      const face = new FontFace(kFamily, `url(assets/fonts/${file})`, { weight });
      await face.load();
      document.fonts.add(face);
    }
    const most = this.mod._tabuh_sim_picture_scale();
    for (let scale = 1; scale <= 4; ++scale)
      this.pictures.set(scale, new Map());
    await Promise.all(this.pictureFiles.map(async (file) => {
      const name = file.slice('pictures/'.length, -'.png'.length);
      const r = await fetch('assets/' + file);
      if (!r.ok)
        throw new Error('cannot fetch the picture ' + file + ': HTTP ' + r.status);
      const whole = await createImageBitmap(await r.blob(), { premultiplyAlpha: 'none' });
      const [ptr] = put(this.mod, new TextEncoder().encode(name));
      const raster = this.mod._tabuh_sim_raster_scale(ptr);
      this.mod._free(ptr);
      for (let scale = 1; scale <= 4; ++scale) {
        const shrink = Math.min(scale, most) / raster;
        const w = Math.max(1, Math.round(whole.width * shrink)), h = Math.max(1, Math.round(whole.height * shrink));
        const bitmap = w >= whole.width ? whole
          : await createImageBitmap(whole, { resizeWidth: w, resizeHeight: h, resizeQuality: 'low', premultiplyAlpha: 'none' });
        this.pictures.get(scale).set(name, bitmap);
      }
    }));
  }

  // Paints the list at the scale over the video's picture (an ImageData or null); returns "" or an error.
  paint(path, scale, bytes, frame) {
    if (!this.Painter)
      return this.failure || 'the painter is not loaded';
    const canvas = document.createElement('canvas');
    canvas.width = 800 * scale;
    canvas.height = 480 * scale;
    const painter = new this.Painter(canvas, this.pictures.get(scale), kFamily);
    if (frame) {
      const picture = document.createElement('canvas');
      picture.width = frame.width;
      picture.height = frame.height;
      picture.getContext('2d').putImageData(frame, 0, 0);
      painter.setVideoSource(picture);
    }
    painter.paint(bytes, canvas.width, canvas.height);
    const url = canvas.toDataURL('image/png');
    this.taken.push({ path, png: url.slice(url.indexOf(',') + 1) });
    return '';
  }
}

// The first word of a command line, as the driver splits its words.
function firstWord(line) {
  const m = /^[ \t\n\v\f\r]*([^ \t\n\v\f\r]*)/.exec(line);
  return m ? m[1] : '';
}

async function start() {
  const mod = await createWebSim({ print: () => {}, printErr: (t) => console.error(t) });
  await loadAssets(mod);
  const [root] = put(mod, new TextEncoder().encode(kRoot));
  const err = mod.UTF8ToString(mod._tabuh_sim_start(root));
  mod._free(root);
  if (err)
    return err;
  const shots = mod._tabuh_sim_paints() ? new ShotPainter(mod, window.tabuhSim.pictureFiles) : null;
  window.tabuhSim.paintShot = (path, scale, bytes, frame) => shots.paint(path, scale, bytes, frame);
  window.tabuhSim.handleAll = async (lines) => {
    const answers = [];
    const taken = [];
    let finished = false;
    for (const line of lines) {
      if (shots && firstWord(line) === 'shot')
        await shots.load().catch((e) => { shots.failure = 'cannot load the painter: ' + (e && e.message ? e.message : e); });
      const bytes = Uint8Array.from(line, (c) => c.charCodeAt(0));
      const [ptr, len] = put(mod, bytes);
      answers.push(mod.UTF8ToString(mod._tabuh_sim_handle(ptr, len)));
      mod._free(ptr);
      if (shots)
        for (const s of shots.taken.splice(0))
          taken.push({ index: answers.length - 1, path: s.path, png: s.png });
      if (mod._tabuh_sim_finished()) {
        finished = true;
        break;
      }
    }
    return { answers, finished, shots: taken };
  };
  document.getElementById('status').textContent = 'The driver is running.';
  return '';
}

window.tabuhSim = {};
window.tabuhSim.ready = start().catch((e) => String(e && e.message ? e.message : e));
