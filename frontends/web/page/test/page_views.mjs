// The page's test views as the tests and the benchmarks read them through
// puppeteer: the current screen, showing a screen by name, and where a
// button of the current screen is in CSS pixels.

// The current screen's name, or null before the app has started.
export const screenOf = (page) => page.evaluate(() => (window.tabuh ? tabuh.UTF8ToString(tabuh._tabuh_screen()) : null));

// Shows a screen by its name, as a button leading there would; true if it exists.
export const showScreen = (page, name) => page.evaluate((n) => {
  const len = tabuh.lengthBytesUTF8(n) + 1, p = tabuh._malloc(len);
  tabuh.stringToUTF8(n, p, len);
  const ok = tabuh._tabuh_show_screen(p);
  tabuh._free(p);
  return ok === 1;
}, name);

// The centre of a button of the current screen, in CSS pixels, or null.
export function buttonAt(page, role) {
  return page.evaluate((role) => {
    for (const l of tabuh.UTF8ToString(tabuh._tabuh_buttons()).trim().split('\n')) {
      const w = l.split(' ');
      if (w.slice(0, -4).join(' ') !== role) continue;
      const [x, y, bw, bh] = w.slice(-4).map(Number);
      const c = document.getElementById('stage');
      const s = Math.min(c.clientWidth / 800, c.clientHeight / 480);
      return { x: (c.clientWidth - 800 * s) / 2 + (x + bw / 2) * s, y: (c.clientHeight - 480 * s) / 2 + (y + bh / 2) * s };
    }
    return null;
  }, role);
}
