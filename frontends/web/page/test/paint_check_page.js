// The page side of the painters' comparison: loads the shipped font and
// pictures (decoded at the size the desktop decodes them for the scale),
// paints a case's encoded list with the browser's painter and compares the
// canvas with the desktop painter's shot of the same stage.

import { Painter, decodeDrawList } from '../painter.js';

const FAMILY = 'TabuhSans';
const pictures = new Map();

// Pictures are drawn at this many pixels per stage unit (full-stage grounds at two).
const rasterScale = (name) => (name.startsWith('bg_') || name === 'panel' ? 2 : 4);

async function bitmap(url, resize) {
  const res = await fetch(url);
  if (!res.ok) throw new Error(`cannot load ${url}: ${res.status}`);
  const blob = await res.blob();
  const whole = await createImageBitmap(blob, { premultiplyAlpha: 'none' });
  if (!resize) return whole;
  const w = Math.max(1, Math.round(whole.width * resize)), h = Math.max(1, Math.round(whole.height * resize));
  if (w >= whole.width) return whole;
  return createImageBitmap(whole, { resizeWidth: w, resizeHeight: h, resizeQuality: 'low', premultiplyAlpha: 'none' });
}

async function pixelsOf(source, w, h) {
  const c = new OffscreenCanvas(w, h);
  const ctx = c.getContext('2d');
  ctx.drawImage(source, 0, 0);
  return ctx.getImageData(0, 0, w, h).data;
}

// Loads the font and every picture for the scale.
window.setUp = async (pictureNames, scale) => {
  for (const [file, weight] of [['DejaVuSans.ttf', '400'], ['DejaVuSans-Bold.ttf', '700']]) {
    const face = new FontFace(FAMILY, `url(/assets/fonts/${file})`, { weight });
    await face.load();
    document.fonts.add(face);
  }
  for (const name of pictureNames) pictures.set(name, await bitmap(`/assets/pictures/${name}.png`, scale / rasterScale(name)));
};

// How two pictures of the same size differ: the largest channel difference
// of each pixel; the pixels that differ by more than `tolerance` from
// every pixel within `reach` of their place in the other picture and from
// every blend of them (what antialiasing and a fraction of a pixel's shift
// do not explain); and, softened, where they differ by more than
// `softTolerance`. The diff picture shows the first red, the second green.
function compare(a, b, w, h, tolerance, reach, radius, softTolerance) {
  const diff = new Uint8ClampedArray(w * h * 4);
  let sum = 0, over = 0, unmatched = 0;
  // Whether pixel (x, y) of p is one of q's pixels nearby, or a blend of
  // them (each channel within the range q's pixels nearby span): an edge
  // one painter smooths and the other does not.
  const near = (p, q, x, y) => {
    const i = (y * w + x) * 4;
    const lo = [255, 255, 255], hi = [0, 0, 0];
    for (let dy = -reach; dy <= reach; ++dy)
      for (let dx = -reach; dx <= reach; ++dx) {
        const xx = x + dx, yy = y + dy;
        if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
        const j = (yy * w + xx) * 4;
        if (Math.max(Math.abs(p[i] - q[j]), Math.abs(p[i + 1] - q[j + 1]), Math.abs(p[i + 2] - q[j + 2])) <= tolerance) return true;
        for (let c = 0; c < 3; ++c) {
          lo[c] = Math.min(lo[c], q[j + c]);
          hi[c] = Math.max(hi[c], q[j + c]);
        }
      }
    const slack = tolerance / 4;
    return [0, 1, 2].every((c) => p[i + c] >= lo[c] - slack && p[i + c] <= hi[c] + slack);
  };
  let counted = 0;
  for (let y = 0; y < h; ++y)
    for (let x = 0; x < w; ++x) {
      const i = (y * w + x) * 4;
      diff[i + 3] = 255;
      ++counted;
      const d = Math.max(Math.abs(a[i] - b[i]), Math.abs(a[i + 1] - b[i + 1]), Math.abs(a[i + 2] - b[i + 2]));
      sum += d;
      diff[i] = diff[i + 1] = diff[i + 2] = Math.min(255, d * 2);
      if (d > tolerance) {
        ++over;
        if (!near(a, b, x, y) || !near(b, a, x, y)) {
          ++unmatched;
          diff[i] = 255;
          diff[i + 1] = diff[i + 2] = 0;
        }
      }
    }
  // Both pictures softened (a box blur of `radius` pixels, twice: nearly a
  // Gaussian) and compared: antialiasing and the glyphs' own shapes move a
  // little ink a pixel or so and soften away; an item missing or moved
  // changes the ink nearby and does not.
  const soft = (p) => {
    let cur = new Float32Array(w * h * 3);
    for (let k = 0; k < w * h; ++k) for (let c = 0; c < 3; ++c) cur[k * 3 + c] = p[k * 4 + c];
    const pass = (src, horizontal) => {
      const out = new Float32Array(w * h * 3);
      const n = horizontal ? w : h, m = horizontal ? h : w;
      for (let j = 0; j < m; ++j)
        for (let c = 0; c < 3; ++c) {
          const at = (i) => (horizontal ? (j * w + i) * 3 : (i * w + j) * 3) + c;
          let acc = 0;
          for (let i = -radius; i <= radius; ++i) acc += src[at(Math.min(n - 1, Math.max(0, i)))];
          for (let i = 0; i < n; ++i) {
            out[at(i)] = acc / (2 * radius + 1);
            acc += src[at(Math.min(n - 1, i + radius + 1))] - src[at(Math.max(0, i - radius))];
          }
        }
      return out;
    };
    for (let k = 0; k < 2; ++k) cur = pass(pass(cur, true), false);
    return cur;
  };
  const sa = soft(a), sb = soft(b);
  let softApart = 0, worst = 0, worstAt = null;
  for (let k = 0; k < w * h; ++k) {
    const d = Math.max(Math.abs(sa[k * 3] - sb[k * 3]), Math.abs(sa[k * 3 + 1] - sb[k * 3 + 1]), Math.abs(sa[k * 3 + 2] - sb[k * 3 + 2]));
    if (d > worst) {
      worst = d;
      worstAt = [k % w, Math.floor(k / w)];
    }
    if (d > softTolerance) {
      ++softApart;
      diff[k * 4 + 1] = 255;
    }
  }
  return { mean: sum / counted, over, unmatched, counted, softApart, worst, worstAt, diff };
}

function png(data, w, h) {
  const c = document.createElement('canvas');
  c.width = w;
  c.height = h;
  c.getContext('2d').putImageData(new ImageData(data, w, h), 0, 0);
  return c.toDataURL('image/png');
}

// Paints lists (each with a painter of its own unless `reuse`), the last
// one compared with the case's desktop shot. Options: extraW, extraH
// (pixels the canvas has beyond the stage's size: the stage letterboxed in
// it, the whole canvas, bars and all, compared with the desktop painter's
// NAME-letterboxed.png of the same size, and the bars counted where they
// are not black); video (the case has the video's picture);
// noVideo (the video item left a hole).
window.runCase = async (name, variants, scale, tolerance, reach, softTolerance, radius, options = {}) => {
  const w = 800 * scale, h = 480 * scale;
  const extraW = options.extraW || 0, extraH = options.extraH || 0;
  const W = w + extraW, H = h + extraH;
  const canvas = document.createElement('canvas');
  let painter = null;
  const video = options.video && !options.noVideo ? await bitmap(`/cases/${name}-video.png`) : null;
  for (const [variant, reuse] of variants) {
    if (!painter || !reuse) painter = new Painter(canvas, pictures, FAMILY);
    painter.setVideoSource(video);
    const bytes = new Uint8Array(await (await fetch(`/cases/${name}${variant}.bin`)).arrayBuffer());
    painter.paint(bytes, W, H);
  }
  const all = canvas.getContext('2d').getImageData(0, 0, W, H).data;
  const x0 = Math.floor(extraW / 2), y0 = Math.floor(extraH / 2);
  let barsNotBlack = 0, holes = 0;
  for (let y = 0; y < H; ++y)
    for (let x = 0; x < W; ++x) {
      const i = (y * W + x) * 4;
      if (all[i + 3] === 0) ++holes;
      const inStage = x >= x0 && x < x0 + w + (extraW % 2) && y >= y0 && y < y0 + h + (extraH % 2);
      if (!inStage && (all[i] || all[i + 1] || all[i + 2] || all[i + 3] !== 255)) ++barsNotBlack;
    }
  const ours = new Uint8ClampedArray(w * h * 4);
  for (let y = 0; y < h; ++y) ours.set(all.subarray(((y + y0) * W + x0) * 4, ((y + y0) * W + x0 + w) * 4), y * w * 4);
  const letterboxed = extraW > 0 || extraH > 0;
  const shot = letterboxed
    ? await pixelsOf(await bitmap(`/cases/${name}-letterboxed.png`), W, H)
    : await pixelsOf(await bitmap(`/cases/${name}.png`), w, h);
  const r = letterboxed
    ? compare(all, shot, W, H, tolerance, reach, radius * scale, softTolerance)
    : compare(ours, shot, w, h, tolerance, reach, radius * scale, softTolerance);
  const v = painter.videoRect;
  let videoHole = null;
  if (v) {
    const i = (Math.floor(v.y + v.h / 2) * W + Math.floor(v.x + v.w / 2)) * 4;
    videoHole = { rect: [v.x, v.y, v.w, v.h], centreAlpha: all[i + 3] };
  }
  return { mean: r.mean, over: r.over, unmatched: r.unmatched, counted: r.counted, softApart: r.softApart, worst: r.worst, worstAt: r.worstAt,
    barsNotBlack, holes, videoHole, ours: letterboxed ? png(all, W, H) : png(ours, w, h), diff: letterboxed ? png(r.diff, W, H) : png(r.diff, w, h) };
};

// A list painted over the last with the same keyed part (only what changed
// painted again) against the same list painted afresh: whether the case
// applies (the keyed part opens both lists, the same in both), whether the
// painter took the short way, and how many pixels differ at all.
window.changesCase = async (name, variant, scale) => {
  const w = 800 * scale, h = 480 * scale;
  const read = async (v) => new Uint8Array(await (await fetch(`/cases/${name}${v}.bin`)).arrayBuffer());
  const [first, next] = [await read(''), await read(variant)];
  const items = [decodeDrawList(first), decodeDrawList(next)];
  const part = (list) => {
    const end = list.findIndex((i) => i.kind === 'layerEnd');
    return list.length && list[0].kind === 'layerBegin' && list[0].key && end > 0 ? JSON.stringify(list.slice(0, end)) : null;
  };
  if (!part(items[0]) || part(items[0]) !== part(items[1])) return { applies: false };
  const over = document.createElement('canvas'), fresh = document.createElement('canvas');
  const painter = new Painter(over, pictures, FAMILY);
  painter.paint(first, w, h);
  const short = !!painter.shown;
  painter.paint(next, w, h);
  new Painter(fresh, pictures, FAMILY).paint(next, w, h);
  const a = over.getContext('2d').getImageData(0, 0, w, h).data, b = fresh.getContext('2d').getImageData(0, 0, w, h).data;
  let differ = 0;
  for (let i = 0; i < a.length; i += 4) if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2] || a[i + 3] !== b[i + 3]) ++differ;
  return { applies: true, short, differ };
};
