// The browser's painter of the stage: it reads the core's draw list (the
// bytes of draw/draw_list_codec.h) and paints it on a Canvas 2D with the
// desktop painter's looks: the 800 x 480 stage letterboxed into the
// canvas's device pixels by the same fit rule, nothing drawn outside it,
// rounded fills and bands as the same polygons, pictures with their
// opacity (unscaled on whole pixels when within a pixel of their own
// size; one shown at a third of its size or less from a copy made once at
// that size), texts in the shipped font laid out as the desktop's font renderer
// lays them out (one line centred in its box's height, or wrapped from its
// top, aligned, set smaller to fit a width; each text set once and kept,
// copied on whole pixels while it stays the same), the video's picture (or a
// hole the page fills), and a list's keyed part kept in a canvas of its
// own for as long as its key stays the same (while it does, a paint
// copies it back only where the items over it were and are, and paints
// those: a level's moving notes and the intro's drums over its ground cost
// their own pixels, not the canvas's).
// It decides nothing about what is drawn: the list does.
//
// Crisp at any pixel ratio: give the canvas its CSS size and paint at the
// device's pixels, e.g.
//   const painter = new Painter(canvas, pictures, 'TabuhSans');
//   painter.paint(bytes, cssWidth * devicePixelRatio, cssHeight * devicePixelRatio);
// where pictures maps each asset name to an ImageBitmap or <img> decoded
// for that scale, and 'TabuhSans' was loaded (FontFace, weights 400 and
// 700) before the first paint. fitStage() and toStage() are the same fit
// for the page's pointer events; painter.videoRect is where the video went
// in the last paint (device pixels), or null.

export const STAGE_WIDTH = 800;
export const STAGE_HEIGHT = 480;

// ---- [SECTION] The fit ------------------------------------------------------

// Where the stage lies in an output of w x h pixels: the largest centred fit.
export function fitStage(w, h) {
  const scale = Math.max(1e-3, Math.min(w / STAGE_WIDTH, h / STAGE_HEIGHT));
  return { scale, offsetX: (w - STAGE_WIDTH * scale) / 2, offsetY: (h - STAGE_HEIGHT * scale) / 2 };
}

// An output pixel position in stage units, for a viewport from fitStage.
export function toStage(viewport, px, py) {
  return { x: (px - viewport.offsetX) / viewport.scale, y: (py - viewport.offsetY) / viewport.scale };
}

// A stage rectangle in output pixels, as 32-bit floats like the desktop's.
function toPixels(vp, r) {
  const f = Math.fround;
  return { x: f(vp.offsetX + r.x * vp.scale), y: f(vp.offsetY + r.y * vp.scale), w: f(r.w * vp.scale), h: f(r.h * vp.scale) };
}

function pointToPixels(vp, x, y) {
  return [Math.fround(vp.offsetX + x * vp.scale), Math.fround(vp.offsetY + y * vp.scale)];
}

// The whole pixels a box in output pixels touches.
function covering(px) {
  return { x: Math.floor(px.x), y: Math.floor(px.y), w: Math.ceil(px.w), h: Math.ceil(px.h) };
}

function intersect(a, b) {
  const x = Math.max(a.x, b.x), y = Math.max(a.y, b.y);
  const r = Math.min(a.x + a.w, b.x + b.w), d = Math.min(a.y + a.h, b.y + b.h);
  return { x, y, w: Math.max(0, r - x), h: Math.max(0, d - y) };
}

// The rectangles of a paint's damage, fewer: two that overlap or lie side
// by side become the one that covers both, when that one is not much larger
// than the two (a copy of a rectangle costs more than its pixels, and a
// moving item's last and new boxes mostly overlap).
function mergeBoxes(boxes) {
  const out = boxes.slice();
  const area = (r) => r.w * r.h;
  for (let merged = true; merged;) {
    merged = false;
    for (let i = 0; i < out.length; ++i)
      for (let j = i + 1; j < out.length; ++j) {
        const a = out[i], b = out[j];
        const x = Math.min(a.x, b.x), y = Math.min(a.y, b.y);
        const u = { x, y, w: Math.max(a.x + a.w, b.x + b.w) - x, h: Math.max(a.y + a.h, b.y + b.h) - y };
        if (area(u) > 1.25 * (area(a) + area(b))) continue;
        out[i] = u;
        out.splice(j, 1);
        merged = true;
        --j;
      }
  }
  return out;
}

// ---- [SECTION] The bytes ----------------------------------------------------

const ALIGNS = ['left', 'centre', 'right'];
const KINDS = [null, 'fill', 'band', 'polygon', 'picture', 'text', 'video', 'layerBegin', 'layerEnd', 'ground'];
const utf8 = new TextDecoder('utf-8', { fatal: true });

// The items of an encoded draw list, bottom first; throws naming the byte
// where the bytes are not such a list.
export function decodeDrawList(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let pos = 0;
  const fail = (what, at) => {
    throw new Error(`not a draw list: ${what} at byte ${at}`);
  };
  const take = (n) => {
    if (bytes.byteLength - pos < n) fail('the bytes end inside an item', bytes.byteLength);
    const at = pos;
    pos += n;
    return at;
  };
  const u8 = () => view.getUint8(take(1));
  const u16 = () => view.getUint16(take(2), true);
  const f32 = () => {
    const at = take(4);
    const v = view.getFloat32(at, true);
    if (!Number.isFinite(v)) fail('a number that is not finite', at);
    return v;
  };
  const rect = () => ({ x: f32(), y: f32(), w: f32(), h: f32() });
  const rgba = () => {
    const at = take(4);
    return [bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]];
  };
  const string = () => {
    const n = u16();
    const at = take(n);
    try {
      return utf8.decode(bytes.subarray(at, at + n));
    } catch {
      fail('a string that is not UTF-8', at);
    }
  };
  if (bytes.byteLength < 8 || bytes[0] !== 0x54 || bytes[1] !== 0x44 || bytes[2] !== 0x4c) fail('no header', 0);
  if (bytes[3] !== 1) fail(`an unknown version ${bytes[3]}`, 3);
  pos = 4;
  const count = view.getUint32(take(4), true);
  if (count > bytes.byteLength - pos) fail(`an item count of ${count} beyond the bytes`, 4);
  const items = [];
  for (let i = 0; i < count; ++i) {
    const at = pos;
    const kind = KINDS[u8()];
    switch (kind) {
      case 'fill':
        items.push({ kind, box: rect(), radius: f32(), colour: rgba() });
        break;
      case 'band':
        items.push({ kind, box: rect(), radius: f32(), thickness: f32(), colour: rgba() });
        break;
      case 'polygon': {
        const corners = [];
        for (let n = u16(); n > 0; --n) corners.push([f32(), f32()]);
        items.push({ kind, corners, colour: rgba() });
        break;
      }
      case 'picture':
        items.push({ kind, asset: string(), box: rect(), alpha: u8() });
        break;
      case 'text': {
        const text = string(), box = rect(), pointSize = u16();
        const flagsAt = pos, flags = u8();
        const align = (flags >> 3) & 3;
        if (flags & ~0x1f || align > 2) fail(`a text with unknown flags ${flags}`, flagsAt);
        items.push({ kind, text, box, pointSize, bold: !!(flags & 1), wrap: !!(flags & 2), fitWidth: !!(flags & 4), align: ALIGNS[align], colour: rgba() });
        break;
      }
      case 'video':
        items.push({ kind, box: rect() });
        break;
      case 'layerBegin':
        items.push({ kind, key: string() });
        break;
      case 'layerEnd':
        items.push({ kind });
        break;
      case 'ground':
        items.push({ kind, asset: string(), colour: rgba() });
        break;
      default:
        fail(`an unknown item kind ${bytes[at]}`, at);
    }
  }
  if (pos !== bytes.byteLength) fail('bytes left over after the last item', pos);
  return items;
}

// ---- [SECTION] Text layout --------------------------------------------------

const isDelimiter = (ch) => ch === ' ' || ch === '\t' || ch === '\r' || ch === '\n';

// A text's lines set in a font at a pixel size, as the desktop's font
// renderer sets them: whole-pixel widths, a line's height from the font's
// ascender and descender, lines broken at the last space that keeps them
// within the wrapping width (in a word where none does), spaces kept.
class TextSetter {
  constructor(fontFamily) {
    this.fontFamily = fontFamily;
    const probe = typeof OffscreenCanvas !== 'undefined' ? new OffscreenCanvas(1, 1) : document.createElement('canvas');
    this.ctx = probe.getContext('2d');
    this.glyphs = new Map();
    this.placed = new Map();
    this.broken = new Map();
    this.metrics = new Map();
  }

  font(px, bold) {
    return `${bold ? 'bold' : 'normal'} ${Math.min(1000, Math.max(4, px))}px "${this.fontFamily}"`;
  }

  // A character's advance, its ink's left and right edges, in whole pixels.
  glyph(ch, px, bold) {
    const key = `${px}|${bold ? 1 : 0}|${ch}`;
    let g = this.glyphs.get(key);
    if (!g) {
      if (this.glyphs.size > 20000) this.glyphs.clear();
      this.ctx.font = this.font(px, bold);
      const m = this.ctx.measureText(ch);
      g = { advance: Math.round(m.width), left: Math.floor(-m.actualBoundingBoxLeft), right: Math.ceil(m.actualBoundingBoxRight) };
      this.glyphs.set(key, g);
    }
    return g;
  }

  // A line's characters placed on whole pixels, each advancing by its
  // rounded advance, and the line's width from its ink and advances.
  place(text, px, bold) {
    const key = `${px}|${bold ? 1 : 0}|${text}`;
    let placed = this.placed.get(key);
    if (!placed) {
      if (this.placed.size > 4000) this.placed.clear();
      placed = this.placeAfresh(text, px, bold);
      this.placed.set(key, placed);
    }
    return placed;
  }

  placeAfresh(text, px, bold) {
    const xs = [];
    let x = 0, minX = 0, maxX = 0;
    const chars = Array.from(text);
    for (const ch of chars) {
      const g = this.glyph(ch, px, bold);
      xs.push(x);
      minX = Math.min(minX, x + g.left);
      maxX = Math.max(maxX, x + g.right);
      x += g.advance;
    }
    maxX = Math.max(maxX, x);
    return { chars, xs: xs.map((v) => v - minX), width: maxX - minX };
  }

  // A line's width in whole pixels.
  width(text, px, bold) {
    return this.place(text, px, bold).width;
  }

  // The font's ascent above the baseline and a line's height, in whole
  // pixels: the font's own ascender and descender (read at a size where a
  // pixel is a font unit) scaled and rounded up.
  lineMetrics(px, bold) {
    const key = `${px}|${bold ? 1 : 0}`;
    let m = this.metrics.get(key);
    if (!m) {
      this.ctx.font = `${bold ? 'bold' : 'normal'} 2048px "${this.fontFamily}"`;
      const t = this.ctx.measureText('H');
      const k = Math.min(1000, Math.max(4, px)) / 2048;
      m = { ascent: Math.ceil(t.fontBoundingBoxAscent * k - 1e-6), height: Math.ceil((t.fontBoundingBoxAscent + t.fontBoundingBoxDescent) * k - 1e-6) };
      this.metrics.set(key, m);
    }
    return m;
  }

  // The lines of a text wrapped at wrapPx pixels (0: broken only at new lines).
  lines(text, px, bold, wrapPx) {
    const key = `${px}|${bold ? 1 : 0}|${wrapPx}|${text}`;
    let lines = this.broken.get(key);
    if (!lines) {
      if (this.broken.size > 4000) this.broken.clear();
      lines = this.breakLines(text, px, bold, wrapPx);
      this.broken.set(key, lines);
    }
    return lines;
  }

  breakLines(text, px, bold, wrapPx) {
    const chars = Array.from(text);
    const lines = [];
    let start = 0;
    while (start < chars.length) {
      // How many characters fit the width, at least one.
      let fit = chars.length - start;
      if (wrapPx > 0) {
        // Each longer start of the line measured as place() measures it,
        // growing by a character at a time.
        let n = 0, x = 0, minX = 0, maxX = 0;
        for (let k = start; k < chars.length; ++k) {
          const g = this.glyph(chars[k], px, bold);
          minX = Math.min(minX, x + g.left);
          maxX = Math.max(maxX, x + g.right);
          x += g.advance;
          if (Math.max(maxX, x) - minX > wrapPx) break;
          n = k - start + 1;
        }
        fit = Math.max(1, n);
      }
      let end = start, cut = -1, forced = false;
      while (end < chars.length) {
        const ch = chars[end++];
        if (wrapPx > 0 ? isDelimiter(ch) : ch === '\n') {
          cut = end;
          if (ch === '\n') {
            forced = true;
            break;
          }
        }
        if (end - start === fit) break;
      }
      if (!forced && cut > 0 && end < chars.length) end = cut;
      // A line keeps its spaces (they count in its alignment), not its line break.
      let last = end;
      while (last > start && (chars[last - 1] === '\n' || chars[last - 1] === '\r')) --last;
      lines.push(chars.slice(start, last).join(''));
      start = end;
    }
    return lines.length ? lines : [''];
  }
}

// ---- [SECTION] The painter --------------------------------------------------

// A colour as the canvas takes it, each made once (a paint sets dozens).
const cssColours = new Map();
function css([r, g, b, a]) {
  const key = ((r << 24) | (g << 16) | (b << 8) | a) >>> 0;
  let c = cssColours.get(key);
  if (c === undefined) {
    if (cssColours.size > 4096) cssColours.clear();
    c = `rgba(${r},${g},${b},${a / 255})`;
    cssColours.set(key, c);
  }
  return c;
}

function makeCanvas(w, h) {
  if (typeof OffscreenCanvas !== 'undefined') return new OffscreenCanvas(w, h);
  const c = document.createElement('canvas');
  c.width = w;
  c.height = h;
  return c;
}

// Where the keyed part the list opens with ends (its layerEnd), if it is
// kept in a canvas of its own (one with the video's hole in it is painted
// as it is); else -1.
function keptPartEnd(items) {
  if (!items.length || items[0].kind !== 'layerBegin' || !items[0].key) return -1;
  for (let i = 1; i < items.length; ++i) {
    if (items[i].kind === 'layerEnd') return i;
    if (items[i].kind === 'video') return -1;
  }
  return -1;
}

// A canvas for a keyed part: opaque (a part is painted over black and holds
// no hole), so that copying from it is a plain copy of its pixels.
function makeLayer(w, h) {
  const c = makeCanvas(w, h);
  c.getContext('2d', { alpha: false });
  return c;
}

// How many pixels the pictures' smaller copies may hold in all (4 bytes each).
const SCALED_PIXELS = 1 << 20;

// How many set texts the painter keeps (a screen shows a few dozen).
const TEXT_BLOCKS = 400;

export class Painter {
  // canvas: the page's canvas; pictures: a Map from asset name to what
  // drawImage takes (its width and height in device pixels); fontFamily:
  // a loaded family with a regular (400) and a bold (700) face.
  constructor(canvas, pictures, fontFamily) {
    this.canvas = canvas;
    this.ctx = canvas.getContext('2d');
    this.pictures = pictures;
    this.setter = new TextSetter(fontFamily);
    this.viewport = fitStage(canvas.width || STAGE_WIDTH, canvas.height || STAGE_HEIGHT);
    this.videoSource = null;
    this.videoRect = null;
    this.layer = null;
    this.layerKey = '';
    this.stageClip = { x: 0, y: 0, w: 0, h: 0 };
    this.texts = new Map(); // a text's key -> its lines set in a canvas of their own
    this.shown = null; // what the canvas holds over its keyed part: { key, boxes }
    this.missed = new Set(); // the pictures the last paint had not
    this.layerMissed = new Set(); // those the kept layer had not
    this.spare = null; // a canvas for the keyed part, its pixels already taken
    this.scaled = new Map(); // a picture's copies at the sizes it is drawn at, much smaller than its own
    this.scaledPixels = 0;
    this.painted = false; // whether paintList ran
    this.prepare();
  }

  // A canvas takes its pixels at its first drawing, which would cost the
  // first paint at this size (two full canvases at once): taken here
  // instead, the canvas cleared to black and a canvas for the keyed part
  // made at its size. And the browser hands a changed canvas on in
  // buffers of its own, made at the first few frames that show it: until
  // the first paint, a few frames touch a pixel of the black canvas
  // (black again), so that those are made before the first paints.
  prepare() {
    const w = this.canvas.width, h = this.canvas.height;
    if (!w || !h) return;
    this.ctx.fillStyle = '#000';
    this.ctx.fillRect(0, 0, w, h);
    if (!this.spare || this.spare.width !== w || this.spare.height !== h) {
      this.spare = makeLayer(w, h);
      this.spare.getContext('2d').fillRect(0, 0, 1, 1);
    }
    if (typeof requestAnimationFrame !== 'function') return;
    let frames = 4;
    const touch = () => {
      if (this.painted || this.canvas.width !== w || this.canvas.height !== h || --frames < 0) return;
      this.ctx.fillStyle = '#000';
      this.ctx.fillRect(0, 0, 1, 1);
      requestAnimationFrame(touch);
    };
    requestAnimationFrame(touch);
  }

  // Whether the canvas lacks that picture now (it was not there at its paint).
  lacked(asset) {
    return this.missed.has(asset) || (!!this.layer && this.layerMissed.has(asset));
  }

  // What the video item shows (a <video>, a canvas, an ImageBitmap); null:
  // the video's box is left as a hole (transparent) for the page to fill.
  setVideoSource(source) {
    this.videoSource = source;
  }

  // Forgets the keyed part, as when the pictures changed (its canvas is
  // kept for the next).
  dropLayer() {
    for (const [key, copy] of this.scaled)
      if (this.pictures.get(copy.asset) !== copy.source) {
        this.scaledPixels -= copy.canvas.width * copy.canvas.height;
        this.scaled.delete(key);
      }
    if (this.layer) this.spare = this.layer;
    this.layer = null;
    this.layerKey = '';
    this.shown = null;
  }

  // Paints the encoded list into the canvas at w x h device pixels; throws
  // naming the byte where the bytes are not a draw list (nothing painted).
  paint(bytes, widthPx, heightPx) {
    this.paintList(decodeDrawList(bytes), widthPx, heightPx);
  }

  // Paints a decoded list's items into the canvas at w x h device pixels.
  paintList(items, widthPx, heightPx) {
    this.painted = true;
    this.missed.clear();
    const w = Math.max(1, Math.round(widthPx)), h = Math.max(1, Math.round(heightPx));
    if (this.canvas.width === w && this.canvas.height === h && this.paintChanges(items)) return;
    this.shown = null;
    if (this.canvas.width !== w) this.canvas.width = w;
    if (this.canvas.height !== h) this.canvas.height = h;
    const vp = fitStage(w, h);
    if (vp.scale !== this.viewport.scale || !this.layer || this.layer.width !== w || this.layer.height !== h) this.dropLayer();
    this.viewport = vp;
    this.videoRect = null;
    this.stageClip = covering(toPixels(vp, { x: 0, y: 0, w: STAGE_WIDTH, h: STAGE_HEIGHT }));
    const ctx = this.ctx;
    // A list that opens with a part kept in its canvas needs no clear: the
    // part's copy replaces every pixel of the canvas.
    const end = keptPartEnd(items);
    this.begin(ctx, w, h, end < 0);
    this.paintItems(ctx, items, 0, items.length);
    ctx.restore();
    // A list that opens with its keyed part: what lies over it is noted, so
    // that the next paint with the same part paints only what changed.
    if (end > 0 && this.layerKey === items[0].key) {
      const boxes = this.damageOf(items, end + 1, items.length);
      this.shown = boxes ? { key: this.layerKey, boxes } : null;
    }
  }

  // Where the canvas shows the same keyed part as this list opens with, and
  // nothing over it but items whose boxes are known: the kept part copied
  // back where the last paint's items lay and where this one's lie, and
  // those painted there; true if so painted, false if a whole paint is needed.
  paintChanges(items) {
    const shown = this.shown;
    if (!shown || !this.layer || !items.length || items[0].kind !== 'layerBegin' || items[0].key !== shown.key || this.layerKey !== shown.key)
      return false;
    const end = keptPartEnd(items);
    const boxes = end > 0 ? this.damageOf(items, end + 1, items.length) : null;
    if (!boxes) return false;
    const damage = mergeBoxes(shown.boxes.concat(boxes));
    // Past half the canvas, a whole paint (one clear, one copy) costs less.
    if (damage.reduce((sum, r) => sum + r.w * r.h, 0) > 0.5 * this.canvas.width * this.canvas.height) return false;
    // The part back, pixel for pixel (it is opaque: no hole in it), where
    // items were or are; then the items, each within its own box, so under
    // the same clip as a whole paint's.
    const ctx = this.ctx;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.globalCompositeOperation = 'source-over';
    for (const r of damage) ctx.drawImage(this.layer, r.x, r.y, r.w, r.h, r.x, r.y, r.w, r.h);
    this.clipToStage(ctx);
    this.paintItems(ctx, items, end + 1, items.length);
    ctx.restore();
    this.videoRect = null;
    shown.boxes = boxes;
    return true;
  }

  // The whole device pixels the items from..to may paint (each box with a
  // margin for its edges' smoothing, within the stage), or null if one of
  // them may paint elsewhere (the video, a keyed part, the ground).
  damageOf(items, from, to) {
    const boxes = [];
    for (let i = from; i < to; ++i) {
      const item = items[i];
      let box;
      if (item.kind === 'fill' || item.kind === 'band' || item.kind === 'picture' || item.kind === 'text') {
        box = item.box;
      } else if (item.kind === 'polygon') {
        if (item.corners.length < 3) continue;
        const xs = item.corners.map((c) => c[0]), ys = item.corners.map((c) => c[1]);
        const x = Math.min(...xs), y = Math.min(...ys);
        box = { x, y, w: Math.max(...xs) - x, h: Math.max(...ys) - y };
      } else {
        return null;
      }
      const c = covering(toPixels(this.viewport, box));
      const r = intersect({ x: c.x - 2, y: c.y - 2, w: c.w + 4, h: c.h + 4 }, this.stageClip);
      if (r.w > 0 && r.h > 0) boxes.push(r);
    }
    return boxes;
  }

  // Clears to black (unless told not to) and clips to the stage.
  begin(ctx, w, h, clear = true) {
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.globalCompositeOperation = 'source-over';
    if (clear) {
      ctx.fillStyle = '#000';
      ctx.fillRect(0, 0, w, h);
    }
    this.clipToStage(ctx);
  }

  paintItems(ctx, items, from, to) {
    for (let i = from; i < to; ++i) {
      const item = items[i];
      if (item.kind === 'layerBegin') {
        let end = i + 1;
        while (end < to && items[end].kind !== 'layerEnd') ++end;
        this.paintLayer(ctx, item.key, items, i + 1, end);
        i = end;
        continue;
      }
      if (item.kind === 'layerEnd') continue;
      this[item.kind](ctx, item);
    }
  }

  // A keyed part through its own canvas, painted again only when its key changes.
  paintLayer(ctx, key, items, from, to) {
    // A part with the video's hole in it is painted as it is, not kept.
    if (!key || items.slice(from, to).some((i) => i.kind === 'video')) {
      this.paintItems(ctx, items, from, to);
      return;
    }
    const w = this.canvas.width, h = this.canvas.height;
    if (!this.layer) {
      const spare = this.spare;
      this.layer = spare && spare.width === w && spare.height === h ? spare : makeLayer(w, h);
      this.spare = null;
      this.layerKey = '';
    }
    if (this.layerKey !== key) {
      const lctx = this.layer.getContext('2d');
      this.begin(lctx, w, h);
      const outside = this.missed;
      this.missed = new Set();
      this.paintItems(lctx, items, from, to);
      this.layerMissed = this.missed;
      this.missed = outside;
      lctx.restore();
      this.layerKey = key;
    }
    // Replaces what lies below, as the desktop's unblended copy does, over
    // the whole canvas: the part may hold the ground beside the stage.
    ctx.restore();
    ctx.globalCompositeOperation = 'copy';
    ctx.drawImage(this.layer, 0, 0);
    ctx.globalCompositeOperation = 'source-over';
    this.clipToStage(ctx);
  }

  // ---- Shapes

  fill(ctx, f) {
    const p = toPixels(this.viewport, f.box);
    const rad = Math.fround(Math.min(f.radius * this.viewport.scale, Math.min(p.w, p.h) / 2));
    const seg = 8;
    const corners = [
      [p.x + p.w - rad, p.y + rad],
      [p.x + rad, p.y + rad],
      [p.x + rad, p.y + p.h - rad],
      [p.x + p.w - rad, p.y + p.h - rad],
    ];
    ctx.beginPath();
    for (let q = 0; q < 4; ++q)
      for (let i = 0; i <= seg; ++i) {
        const a = ((q * 90 + (90 * i) / seg) * Math.PI) / 180;
        ctx.lineTo(corners[q][0] + rad * Math.fround(Math.cos(a)), corners[q][1] - rad * Math.fround(Math.sin(a)));
      }
    ctx.closePath();
    ctx.fillStyle = css(f.colour);
    ctx.fill();
  }

  band(ctx, b) {
    const vp = this.viewport;
    const path = (box, rad) => {
      const cx = [box.x + box.w - rad, box.x + rad, box.x + rad, box.x + box.w - rad];
      const cy = [box.y + rad, box.y + rad, box.y + box.h - rad, box.y + box.h - rad];
      ctx.moveTo(...pointToPixels(vp, cx[0] + rad, cy[0]));
      for (let q = 0; q < 4; ++q)
        for (let i = 0; i <= 6; ++i) {
          const a = ((q * 90 + 15 * i) * Math.PI) / 180;
          ctx.lineTo(...pointToPixels(vp, cx[q] + rad * Math.cos(a), cy[q] - rad * Math.sin(a)));
        }
      ctx.closePath();
    };
    const radius = Math.min(b.radius, b.box.w / 2, b.box.h / 2);
    const t = b.thickness;
    const inner = { x: b.box.x + t, y: b.box.y + t, w: b.box.w - 2 * t, h: b.box.h - 2 * t };
    ctx.beginPath();
    path(b.box, radius);
    path(inner, Math.max(0, radius - t));
    ctx.fillStyle = css(b.colour);
    ctx.fill('evenodd');
  }

  polygon(ctx, p) {
    if (p.corners.length < 3) return;
    ctx.beginPath();
    for (const [x, y] of p.corners) ctx.lineTo(...pointToPixels(this.viewport, x, y));
    ctx.closePath();
    ctx.fillStyle = css(p.colour);
    ctx.fill();
  }

  // ---- Pictures and the video

  // The bars beside the stage: each filled with the colour and the picture
  // mirrored at the stage's edge next to it (as the desktop's painter does).
  // Painted outside the stage's clip, which is set again after.
  ground(ctx, g) {
    const s = this.stageClip, W = ctx.canvas.width, H = ctx.canvas.height;
    const st = toPixels(this.viewport, { x: 0, y: 0, w: STAGE_WIDTH, h: STAGE_HEIGHT });
    const img = g.asset ? this.pictures.get(g.asset) : null;
    if (g.asset && !img) this.missed.add(g.asset);
    const bars = [
      [{ x: 0, y: 0, w: s.x, h: H }, [-1, 1, 2 * st.x, 0]],
      [{ x: s.x + s.w, y: 0, w: W - s.x - s.w, h: H }, [-1, 1, 2 * (st.x + st.w), 0]],
      [{ x: s.x, y: 0, w: s.w, h: s.y }, [1, -1, 0, 2 * st.y]],
      [{ x: s.x, y: s.y + s.h, w: s.w, h: H - s.y - s.h }, [1, -1, 0, 2 * (st.y + st.h)]],
    ];
    ctx.restore();
    for (const [bar, [sx, sy, tx, ty]] of bars) {
      if (bar.w <= 0 || bar.h <= 0) continue;
      ctx.save();
      ctx.beginPath();
      ctx.rect(bar.x, bar.y, bar.w, bar.h);
      ctx.clip();
      ctx.fillStyle = css(g.colour);
      ctx.fillRect(bar.x, bar.y, bar.w, bar.h);
      if (img) {
        ctx.setTransform(sx, 0, 0, sy, tx, ty);
        ctx.drawImage(img, st.x, st.y, st.w, st.h);
      }
      ctx.restore();
    }
    this.clipToStage(ctx);
  }

  // Saves the context's state and clips it to the stage.
  clipToStage(ctx) {
    const c = this.stageClip;
    ctx.save();
    ctx.beginPath();
    ctx.rect(c.x, c.y, c.w, c.h);
    ctx.clip();
  }

  picture(ctx, p) {
    const picture = this.pictures.get(p.asset);
    if (!picture) {
      this.missed.add(p.asset);
      return;
    }
    let dst = toPixels(this.viewport, p.box);
    const img = this.scaledDown(p.asset, picture, dst);
    const tw = img.width, th = img.height;
    if (Math.abs(dst.w - tw) < 1 && Math.abs(dst.h - th) < 1) dst = { x: Math.round(dst.x), y: Math.round(dst.y), w: tw, h: th };
    ctx.globalAlpha = p.alpha / 255;
    ctx.drawImage(img, dst.x, dst.y, dst.w, dst.h);
    ctx.globalAlpha = 1;
  }

  // What a picture is drawn from into a box of dst's size: where the box
  // is a third of the picture or less, a copy at the box's whole pixels,
  // made once and kept while the picture is the same (filtering a large
  // picture down at every paint costs far more than its pixels: the
  // intro's instruments are drawn at less than a third of theirs); else
  // the picture itself. Either way the pixels depend on the picture and the
  // box alone, never on what was painted before. (A picture that grows or
  // shrinks gets a copy at every paint while it is that small: few do.)
  scaledDown(asset, img, dst) {
    const w = Math.round(dst.w), h = Math.round(dst.h);
    if (w < 1 || h < 1 || 3 * w > img.width || 3 * h > img.height || w * h > SCALED_PIXELS / 8) return img;
    const key = `${asset}|${w}|${h}`;
    const kept = this.scaled.get(key);
    if (kept && kept.source === img) return kept.canvas;
    if (kept) this.scaledPixels -= w * h;
    if (this.scaled.size >= 256 || this.scaledPixels + w * h > SCALED_PIXELS) this.forgetScaled();
    const c = makeCanvas(w, h);
    const cctx = c.getContext('2d');
    cctx.imageSmoothingQuality = 'high';
    cctx.drawImage(img, 0, 0, w, h);
    this.scaled.set(key, { asset, source: img, canvas: c });
    this.scaledPixels += w * h;
    return c;
  }

  forgetScaled() {
    this.scaled.clear();
    this.scaledPixels = 0;
  }

  video(ctx, v) {
    const dst = toPixels(this.viewport, v.box);
    this.videoRect = dst;
    const src = this.videoSource;
    const sw = src ? src.videoWidth || src.width : 0, sh = src ? src.videoHeight || src.height : 0;
    if (!src || !sw || !sh) {
      ctx.clearRect(dst.x, dst.y, dst.w, dst.h);
      return;
    }
    // The picture keeps its shape inside the box, on black.
    const k = Math.min(dst.w / sw, dst.h / sh);
    const w = sw * k, h = sh * k;
    ctx.fillStyle = '#000';
    ctx.fillRect(dst.x, dst.y, dst.w, dst.h);
    ctx.drawImage(src, dst.x + (dst.w - w) / 2, dst.y + (dst.h - h) / 2, w, h);
  }

  // ---- Texts

  text(ctx, t) {
    if (!t.text) return;
    if (!t.fitWidth) {
      this.setText(ctx, t, t.pointSize);
      return;
    }
    const size = this.fittedPointSize(t);
    if (/^[-0-9]+$/.test(t.text) && t.align === 'left' && !t.wrap) this.digits(ctx, t, size);
    else this.setText(ctx, t, size);
  }

  // The point size at which a text fits its box's width.
  fittedPointSize(t) {
    const s = this.viewport.scale;
    const w = this.setter.width(t.text, Math.round(t.pointSize * s), t.bold);
    const boxW = t.box.w * s;
    if (w <= boxW) return t.pointSize;
    return Math.max(1, Math.floor((t.pointSize * boxW) / w));
  }

  clipText(ctx, px) {
    const c = intersect(covering(px), this.stageClip);
    ctx.save();
    ctx.beginPath();
    ctx.rect(c.x, c.y, c.w, c.h);
    ctx.clip();
  }

  setText(ctx, t, pointSize) {
    const px = toPixels(this.viewport, t.box);
    const size = Math.round(pointSize * this.viewport.scale);
    const s = this.setter;
    const wrapPx = t.wrap ? Math.max(1, Math.trunc(px.w)) : 0;
    const lines = s.lines(t.text, size, t.bold, wrapPx);
    const m = s.lineMetrics(size, t.bold);
    const widths = lines.map((l) => s.width(l, size, t.bold));
    const ew = wrapPx > 0 ? wrapPx : Math.max(...widths);
    const eh = m.height * lines.length;
    let x = px.x;
    if (t.align === 'centre') x = px.x + (px.w - ew) / 2;
    else if (t.align === 'right') x = px.x + px.w - ew;
    const y = t.wrap ? px.y : px.y + (px.h - eh) / 2;
    const left = Math.round(x), top = Math.round(y);
    const set = (c, ox, oy) => {
      c.font = s.font(size, t.bold);
      c.textBaseline = 'alphabetic';
      c.textAlign = 'left';
      lines.forEach((line, i) => {
        let lx = 0;
        if (wrapPx > 0 && t.align === 'centre') lx = Math.trunc((ew - widths[i]) / 2);
        else if (wrapPx > 0 && t.align === 'right') lx = ew - widths[i];
        const p = s.place(line, size, t.bold);
        p.chars.forEach((ch, k) => c.fillText(ch, ox + lx + p.xs[k], oy + i * m.height + m.ascent));
      });
    };
    this.clipText(ctx, px);
    const [r, g, b, a] = t.colour;
    const key = `${size}|${t.bold ? 1 : 0}|${wrapPx}|${t.align}|${r},${g},${b}|${t.text}`;
    let block = this.texts.get(key);
    if (!block) {
      // Set once, opaque, with room for the ink past the advances; then
      // copied on whole pixels, its colour's alpha as the copy's.
      const pad = Math.ceil(size / 2) + 2;
      const c = makeCanvas(Math.max(1, ew + 2 * pad), Math.max(1, eh + 2 * pad));
      const cctx = c.getContext('2d');
      cctx.fillStyle = `rgb(${r},${g},${b})`;
      set(cctx, pad, pad);
      block = { canvas: c, pad };
      if (this.texts.size >= TEXT_BLOCKS) this.texts.clear();
      this.texts.set(key, block);
    }
    ctx.globalAlpha = a / 255;
    ctx.drawImage(block.canvas, left - block.pad, top - block.pad);
    ctx.globalAlpha = 1;
    ctx.restore();
  }

  // A number of digits side by side, each set on its own, left-aligned in its box.
  digits(ctx, t, pointSize) {
    const px = toPixels(this.viewport, t.box);
    const size = Math.round(pointSize * this.viewport.scale);
    const s = this.setter;
    const m = s.lineMetrics(size, t.bold);
    this.clipText(ctx, px);
    ctx.font = s.font(size, t.bold);
    ctx.textBaseline = 'alphabetic';
    ctx.textAlign = 'left';
    ctx.fillStyle = css(t.colour);
    let x = Math.round(px.x);
    const top = Math.round(px.y + (px.h - m.height) / 2);
    for (const ch of t.text) {
      const p = s.place(ch, size, t.bold);
      ctx.fillText(ch, x + p.xs[0], top + m.ascent);
      x += p.width;
    }
    ctx.restore();
  }
}
