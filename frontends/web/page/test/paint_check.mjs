// Checks that the browser's painter paints the stage as the desktop's does:
// for every case that tabuh-paint-cases wrote (a draw list and the
// desktop's shot of the same stage), headless Chromium paints the list with
// frontends/web/page/painter.js and the two pictures are compared. A case passes when,
// softened, they differ nowhere by more than what antialiasing and the two
// font renderers explain; each case's list with
// an item left out or moved must fail, a keyed part painted once must
// be kept, and a list painted over the last with the same keyed part must
// give the pixels it gives painted afresh. The pixels that differ beyond antialiasing are reported too.
//
//   node paint_check.mjs CASES_DIR ASSET_DIR SCALE OUT_DIR
// Exit 0: all agree; 1: a difference (named); 77: no Chromium or puppeteer-core here.

import { createServer } from 'node:http';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const [casesDir, assetDir, scaleArg, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error('usage: node paint_check.mjs CASES_DIR ASSET_DIR SCALE OUT_DIR');
  process.exit(2);
}
const scale = Number(scaleArg);
const webDir = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const CHROMIUM = process.env.TABUH_CHROMIUM || '/usr/bin/chromium';

// A pixel differs when a channel differs by more than this from every pixel within REACH of it in the other picture
// (and lies outside the range they span).
const TOLERANCE = 96;
const REACH = 1;
// Both pictures are softened by a blur of SOFT_RADIUS stage units and must
// not differ by more than SOFT_TOLERANCE in a channel anywhere. Measured on
// these screens at scales 1 and 2: the two font renderers' glyphs (hinted
// on the desktop, a centred text a pixel aside) differ by up to about 60
// softened; a text left out or a picture 6 units aside by 90 and more.
const SOFT_RADIUS = 2;
const SOFT_TOLERANCE = 75;

let puppeteer;
try {
  puppeteer = (await import('puppeteer-core')).default;
} catch {
  console.log('SKIP: puppeteer-core is not installed (npm ci in frontends/web/page/)');
  process.exit(77);
}
if (!existsSync(CHROMIUM)) {
  console.log(`SKIP: no Chromium at ${CHROMIUM}`);
  process.exit(77);
}

const types = { '.js': 'text/javascript', '.mjs': 'text/javascript', '.png': 'image/png', '.ttf': 'font/ttf', '.bin': 'application/octet-stream', '.html': 'text/html' };
const roots = { '/web/': webDir, '/assets/': assetDir, '/cases/': casesDir };
const server = createServer((req, res) => {
  const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  if (path === '/favicon.ico') {
    res.writeHead(204);
    res.end();
    return;
  }
  if (path === '/') {
    res.writeHead(200, { 'content-type': 'text/html' });
    res.end('<!doctype html><meta charset="utf-8"><script type="module" src="/web/test/paint_check_page.js"></script>');
    return;
  }
  for (const [prefix, root] of Object.entries(roots)) {
    if (!path.startsWith(prefix)) continue;
    const file = normalize(join(root, path.slice(prefix.length)));
    if (!file.startsWith(normalize(root)) || !existsSync(file)) break;
    res.writeHead(200, { 'content-type': types[extname(file)] || 'application/octet-stream' });
    res.end(readFileSync(file));
    return;
  }
  res.writeHead(404);
  res.end();
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
const url = `http://127.0.0.1:${server.address().port}/`;

const profile = mkdtempSync(join(tmpdir(), 'tabuh-paint-'));
const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`, '--force-device-scale-factor=1'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: true, args });
let failures = 0;
try {
  const page = await browser.newPage();
  page.on('console', (m) => console.log(`page: ${m.text()}`));
  page.on('pageerror', (e) => console.log(`page error: ${e.message}`));
  await page.goto(url);
  await page.waitForFunction(() => typeof window.setUp === 'function');
  const pictureNames = readdirSync(join(assetDir, 'pictures')).filter((f) => f.endsWith('.png')).map((f) => f.slice(0, -4));
  await page.evaluate((n, s) => window.setUp(n, s), pictureNames, scale);
  mkdirSync(outDir, { recursive: true });
  const cases = readFileSync(join(casesDir, 'cases.txt'), 'utf8').split('\n').filter(Boolean);
  const save = (name, dataUrl) => writeFileSync(join(outDir, name), Buffer.from(dataUrl.split(',')[1], 'base64'));
  const run = (name, variants, options = {}) => {
    options = { video: existsSync(join(casesDir, `${name}-video.png`)), ...options };
    return page.evaluate((n, v, s, t, r, b, k, o) => window.runCase(n, v, s, t, r, b, k, o), name, variants, scale, TOLERANCE, REACH, SOFT_TOLERANCE, SOFT_RADIUS, options);
  };
  console.log(`scale ${scale}: softened by ${SOFT_RADIUS} units, nowhere more than ${SOFT_TOLERANCE} apart; pixels apart: over ${TOLERANCE} from all within ${REACH} px`);
  for (const name of cases) {
    const r = await run(name, [['', false]]);
    save(`${name}-web.png`, r.ours);
    save(`${name}-diff.png`, r.diff);
    const share = r.unmatched / r.counted;
    const ok = r.softApart === 0 && r.holes === 0;
    if (!ok) ++failures;
    console.log(`${ok ? 'same' : 'DIFFERENT'} ${name}: mean ${r.mean.toFixed(2)}/255, ${r.over} px over ${TOLERANCE}, ${r.unmatched} px apart (${(share * 100).toFixed(3)}%), ${r.softApart} px apart softened (worst ${r.worst.toFixed(1)} at ${r.worstAt})`);
    // The same list with an item left out or moved must be told apart.
    for (const variant of ['-missing', '-moved']) {
      if (!existsSync(join(casesDir, `${name}${variant}.bin`))) continue;
      const m = await run(name, [[variant, false]]);
      const caught = m.softApart > 0;
      if (!caught) ++failures;
      console.log(`  ${caught ? 'told apart' : 'NOT TOLD APART'} ${name}${variant}: ${m.unmatched} px apart, ${m.softApart} px apart softened (worst ${m.worst.toFixed(1)})`);
    }
    // A keyed part painted once is kept: the same key with a picture moved paints the first look.
    if (existsSync(join(casesDir, `${name}-restyled.bin`))) {
      const fresh = await run(name, [['-restyled', false]]);
      const kept = await run(name, [['', false], ['-restyled', true]]);
      const ok = kept.unmatched === r.unmatched && kept.softApart === 0 && fresh.softApart > 0;
      if (!ok) ++failures;
      console.log(`  ${ok ? 'kept' : 'NOT KEPT'} ${name}'s keyed part: ${kept.unmatched} px apart when kept, ${fresh.unmatched} when painted afresh`);
    }
  }
  // Over an unchanged keyed part only what changed is painted again: the
  // very pixels of the list painted afresh, in every case where it applies.
  let applied = 0;
  for (const name of cases) {
    if (!existsSync(join(casesDir, `${name}-moved.bin`))) continue;
    const r = await page.evaluate((n, s) => window.changesCase(n, '-moved', s), name, scale);
    if (!r.applies) continue;
    ++applied;
    const ok = r.short && r.differ === 0;
    if (!ok) ++failures;
    console.log(`${ok ? 'same' : 'DIFFERENT'} ${name}-moved painted over ${name} (${r.short ? 'only what changed' : 'NOT the short way'}): ${r.differ} px differ from it painted afresh`);
  }
  if (!applied) {
    ++failures;
    console.log('NO CASE OPENS WITH A KEYED PART AND CHANGES AFTER IT');
  }
  // The stage letterboxed into outputs of other shapes (a phone's, a
  // tablet's, and one with the stage half a pixel aside, as the cases list
  // them): the same picture as the desktop painter's, the bars filled with
  // the screen's ground.
  const letterboxes = existsSync(join(casesDir, 'letterboxed.txt'))
    ? readFileSync(join(casesDir, 'letterboxed.txt'), 'utf8').trim().split('\n').map((l) => l.split(' '))
    : [];
  if (!letterboxes.length) {
    ++failures;
    console.log('NO LETTERBOXED CASES');
  }
  for (const [name, w, h] of letterboxes) {
    const extraW = Number(w), extraH = Number(h);
    const r = await run(name, [['', false]], { extraW, extraH });
    save(`${name}-letterboxed-web.png`, r.ours);
    const ok = r.softApart === 0 && r.holes === 0 && r.barsNotBlack > 0;
    if (!ok) ++failures;
    console.log(`${ok ? 'same' : 'DIFFERENT'} ${name} letterboxed in ${800 * scale + extraW} x ${480 * scale + extraH}: ${r.softApart} px apart softened (worst ${r.worst.toFixed(1)}), ${r.barsNotBlack} px of the bars filled`);
  }
  // With no video source the video's box is a hole the page fills.
  if (cases.includes('video-bar')) {
    const r = await run('video-bar', [['', false]], { noVideo: true });
    const ok = r.videoHole && r.videoHole.centreAlpha === 0 && r.barsNotBlack === 0;
    if (!ok) ++failures;
    console.log(`${ok ? 'a hole' : 'NO HOLE'} where the video goes: ${JSON.stringify(r.videoHole)}, ${r.holes} px see-through`);
  }
} finally {
  await browser.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
console.log(failures ? `${failures} failure(s); pictures in ${outDir}` : `all agree; pictures in ${outDir}`);
process.exit(failures ? 1 : 0);
