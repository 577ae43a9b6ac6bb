// The page that hosts the test driver's web build. It copies the asset
// folder its host lists into the module's file system, starts the driver,
// and offers window.tabuhSim.handleAll(lines) to the host: each line a
// command whose characters are its bytes (0-255), answered in order by the
// driver's JSON lines, stopping after the command that ends the driver.
import createWebSim from './tabuh-web-sim.js';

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
  await Promise.all(files.map(async (name) => {
    const r = await fetch('assets/' + name.split('/').map(encodeURIComponent).join('/'));
    if (!r.ok)
      throw new Error('cannot fetch the asset ' + name + ': HTTP ' + r.status);
    const bytes = new Uint8Array(await r.arrayBuffer());
    mkdirs(name);
    mod.FS.writeFile(kRoot + '/' + name, bytes);
  }));
}

async function start() {
  const mod = await createWebSim({ print: () => {}, printErr: (t) => console.error(t) });
  await loadAssets(mod);
  const [root] = put(mod, new TextEncoder().encode(kRoot));
  const err = mod.UTF8ToString(mod._tabuh_sim_start(root));
  mod._free(root);
  if (err)
    return err;
  window.tabuhSim.handleAll = (lines) => {
    const answers = [];
    let finished = false;
    for (const line of lines) {
      const bytes = Uint8Array.from(line, (c) => c.charCodeAt(0));
      const [ptr, len] = put(mod, bytes);
      answers.push(mod.UTF8ToString(mod._tabuh_sim_handle(ptr, len)));
      mod._free(ptr);
      if (mod._tabuh_sim_finished()) {
        finished = true;
        break;
      }
    }
    return { answers, finished };
  };
  document.getElementById('status').textContent = 'The driver is running.';
  return '';
}

window.tabuhSim = {};
window.tabuhSim.ready = start().catch((e) => String(e && e.message ? e.message : e));
