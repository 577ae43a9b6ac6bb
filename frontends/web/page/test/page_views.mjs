// The page's test views as the tests and the benchmarks read them through
// puppeteer: the current screen, showing a screen by name, where a button
// of the current screen is in CSS pixels, the shown lesson player and
// where its controls are.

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

// The shown lesson player: { shown, paused, position, duration, at (play/pause's centre in CSS pixels), full, error }, or null.
export function player(page) {
  return page.evaluate(() => {
    const text = tabuh.UTF8ToString(tabuh._tabuh_player());
    if (!text) return null;
    const [head, ...rest] = text.split('\n');
    const [shown, paused, position, duration, x, y, w, h, full] = head.split(' ').map(Number);
    const c = document.getElementById('stage');
    const s = Math.min(c.clientWidth / 800, c.clientHeight / 480);
    const at = { x: (c.clientWidth - 800 * s) / 2 + (x + w / 2) * s, y: (c.clientHeight - 480 * s) / 2 + (y + h / 2) * s };
    return { shown: !!shown, paused: !!paused, position, duration, at, full: !!full, error: rest.join('\n') };
  });
}
// Where the shown player's control takes a finger, in CSS pixels: its centre, and for
// Seek and Volume xAt(f), the x where the bar's fraction is f; null when it is not there.
export function control(page, name) {
  return page.evaluate((name) => {
    const len = tabuh.lengthBytesUTF8(name) + 1, ptr = tabuh._malloc(len);
    tabuh.stringToUTF8(name, ptr, len);
    const text = tabuh.UTF8ToString(tabuh._tabuh_player_control(ptr));
    tabuh._free(ptr);
    if (!text) return null;
    const [x, y, w, h, zero, one] = text.split(' ').map(Number);
    const c = document.getElementById('stage');
    const s = Math.min(c.clientWidth / 800, c.clientHeight / 480);
    const ox = (c.clientWidth - 800 * s) / 2, oy = (c.clientHeight - 480 * s) / 2;
    return { x: ox + (x + w / 2) * s, y: oy + (y + h / 2) * s, zero: ox + zero * s, one: ox + one * s, w: w * s };
  }, name);
}

// The level's state, its score and how many notes fall.
export function levelOf(page) {
  return page.evaluate(() => {
    const lines = tabuh.UTF8ToString(tabuh._tabuh_level()).trim().split('\n');
    const [state, score] = lines[0].split(' ');
    return { state, score: Number(score), notes: lines.length - 1 };
  });
}

// In the page: a finger that keeps the catcher under the lowest note, each
// animation frame, until window.following is set false.
export function follow() {
  const c = document.getElementById('stage');
  const s = Math.min(c.clientWidth / 800, c.clientHeight / 480);
  const ox = (c.clientWidth - 800 * s) / 2, oy = (c.clientHeight - 480 * s) / 2;
  const touch = (type, x) => c.dispatchEvent(new PointerEvent(type, { pointerId: 9, pointerType: 'touch', isPrimary: true,
    bubbles: true, clientX: ox + x * s, clientY: oy + 400 * s, button: type === 'pointermove' ? -1 : 0 }));
  window.following = true;
  touch('pointerdown', 50);
  const step = () => {
    const lines = tabuh.UTF8ToString(tabuh._tabuh_level()).trim().split('\n');
    if (!window.following || !lines[0].startsWith('Playing')) {
      touch('pointerup', 50);
      return;
    }
    const catcherW = Number(lines[0].split(' ')[4]);
    const notes = lines.slice(1).map((l) => l.split(' ').map(Number));
    const low = notes.reduce((a, b) => (a && a[1] > b[1] ? a : b), null);
    if (low) touch('pointermove', low[0] + low[2] / 2 - catcherW / 2);
    requestAnimationFrame(step);
  };
  requestAnimationFrame(step);
}
