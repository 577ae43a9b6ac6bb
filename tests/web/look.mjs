// Looks at the browser build as a user would: headless Chromium at a phone's
// and a tablet's size with touch, screenshots of the intro, the main menu, a
// pad screen and a level, reached by touching the stage's buttons.
//   node tests/web/look.mjs URL OUT_DIR
import puppeteer from 'puppeteer-core';
import fs from 'node:fs';

const [url, out] = process.argv.slice(2);
fs.mkdirSync(out, { recursive: true });
const args = ['--autoplay-policy=no-user-gesture-required', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args });

const sizes = [
  { name: 'phone', width: 915, height: 412, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true, isLandscape: true },
  { name: 'tablet', width: 1180, height: 820, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true },
];

async function screen(page) { return page.evaluate(() => window.tabuh ? tabuh.UTF8ToString(tabuh._tabuh_screen()) : null); }

// Touches the centre of a button of the current screen.
async function touch(page, role) {
  const at = await page.evaluate((role) => {
    const lines = tabuh.UTF8ToString(tabuh._tabuh_buttons()).trim().split('\n');
    for (const l of lines) {
      const w = l.split(' ');
      const [x, y, bw, bh] = w.slice(-4).map(Number);
      if (w.slice(0, -4).join(' ') !== role) continue;
      const c = document.getElementById('stage');
      const s = Math.min(c.clientWidth / 800, c.clientHeight / 480);
      return { x: (c.clientWidth - 800 * s) / 2 + (x + bw / 2) * s, y: (c.clientHeight - 480 * s) / 2 + (y + bh / 2) * s };
    }
    return null;
  }, role);
  if (!at) throw new Error(`no button ${role} on ${await screen(page)}`);
  await page.touchscreen.tap(at.x, at.y);
  await new Promise((r) => setTimeout(r, 300));
}

for (const size of sizes) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.setViewport(size);
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.tabuh, { timeout: 20000 });
  await new Promise((r) => setTimeout(r, 900));
  await page.screenshot({ path: `${out}/${size.name}-intro.png` });
  await page.waitForFunction(() => tabuh.UTF8ToString(tabuh._tabuh_screen()) === 'MainMenu', { timeout: 10000 });
  await new Promise((r) => setTimeout(r, 300));
  await page.screenshot({ path: `${out}/${size.name}-menu.png` });
  const path = process.env.TABUH_LOOK_PATH ? process.env.TABUH_LOOK_PATH.split(',') : [];
  for (const role of path) await touch(page, role);
  await page.screenshot({ path: `${out}/${size.name}-${path.length ? path.join('_').replace(/ /g, '-') : 'end'}.png` });
  console.log(size.name, await screen(page), errors.length ? errors.join(' | ') : 'no errors');
  await page.close();
}
await browser.close();
