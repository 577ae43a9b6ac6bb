'use strict';
// The host of the test driver's web build: serves the driver's page and the
// asset folder on a loopback port of its own, opens the page in a headless
// Chromium, and relays the driver's protocol: every line read on standard
// input goes to the page as its bytes, every answer comes back as one line
// on standard output, and nothing else is written there. It ends at the end
// of its input or after `quit` with status 0, and on SIGTERM, SIGINT or
// SIGHUP dies of that signal, taking its browser with it.

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.json': 'application/json', '.png': 'image/png', '.svg': 'image/svg+xml', '.wav': 'audio/wav',
  '.mp4': 'video/mp4', '.vtt': 'text/vtt; charset=utf-8', '.ttf': 'font/ttf',
};
// The files the driver reads (the fonts are for painting only).
const kAssetFolders = ['artwork', 'pictures', 'sounds', 'videos'];

function fail(message) {
  process.stderr.write('tabuh-web-sim: ' + message + '\n');
  process.exit(1);
}

function listFiles(root) {
  const out = [];
  const walk = (rel) => {
    for (const e of fs.readdirSync(path.join(root, rel), { withFileTypes: true })) {
      const r = rel ? rel + '/' + e.name : e.name;
      if (e.isDirectory())
        walk(r);
      else
        out.push(r);
    }
  };
  for (const dir of kAssetFolders)
    if (fs.existsSync(path.join(root, dir)))
      walk(dir);
  return out;
}

// Serves the page's folder at / and the asset folder at /assets/, read-only, nothing outside them.
function serve(pageDir, assetDir) {
  const assetList = JSON.stringify(listFiles(assetDir));
  const server = http.createServer((req, res) => {
    let rel;
    try {
      rel = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (rel === '/')
      rel = '/page.html';
    if (rel === '/assets-list.json') {
      res.writeHead(200, { 'Content-Type': kTypes['.json'] }).end(assetList);
      return;
    }
    const [base, sub] = rel.startsWith('/assets/') ? [assetDir, rel.slice(8)] : [pageDir, rel.slice(1)];
    const file = path.resolve(base, sub);
    if (!file.startsWith(path.resolve(base) + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream' }).end(data);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

// Standard input as lines of bytes, each a string of characters 0-255; the last line may lack its newline.
class LineReader {
  constructor(stream, onLines, onEnd) {
    this.rest = Buffer.alloc(0);
    stream.on('data', (chunk) => {
      const all = Buffer.concat([this.rest, chunk]);
      const lines = [];
      let from = 0;
      for (let nl = all.indexOf(10, from); nl >= 0; nl = all.indexOf(10, from)) {
        lines.push(all.toString('latin1', from, nl));
        from = nl + 1;
      }
      this.rest = all.subarray(from);
      if (lines.length)
        onLines(lines);
    });
    stream.on('end', () => {
      if (this.rest.length)
        onLines([this.rest.toString('latin1')]);
      onEnd();
    });
  }
}

async function main({ pageDir, assetDir }) {
  let puppeteer;
  try {
    puppeteer = require('puppeteer-core');
  } catch {
    fail('puppeteer-core is not installed: run `npm ci` in ' + __dirname);
  }
  const chromium = process.env.TABUH_CHROMIUM || '/usr/bin/chromium';
  if (!fs.existsSync(chromium))
    fail(chromium + ' not found: install the Debian package chromium');

  // Commands are read from the start and wait for the page.
  const queue = [];
  let inputEnded = false;
  let wake = null;
  const poke = () => {
    if (wake) {
      const w = wake;
      wake = null;
      w();
    }
  };
  new LineReader(process.stdin, (lines) => { queue.push(...lines); poke(); }, () => { inputEnded = true; poke(); });

  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tabuh-web-sim-'));
  let browser = null;
  let server = null;
  let closing = null;
  const shutDown = () => {
    if (!closing) {
      closing = (async () => {
        if (browser)
          await browser.close().catch(() => {});
        if (server)
          server.close();
        fs.rmSync(profile, { recursive: true, force: true });
      })();
    }
    return closing;
  };
  for (const sig of ['SIGTERM', 'SIGINT', 'SIGHUP']) {
    process.once(sig, () => {
      shutDown().finally(() => process.kill(process.pid, sig));
    });
  }
  process.stdout.on('error', () => shutDown().finally(() => process.exit(0)));  // the reader went away

  try {
    server = await serve(pageDir, assetDir);
    const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile,
      '--disable-dev-shm-usage'];  // a container's small /dev/shm must not crash the page
    if (process.getuid && process.getuid() === 0)
      args.push('--no-sandbox');  // Chromium refuses to run its sandbox as root
    browser = await puppeteer.launch({ executablePath: chromium, headless: true, pipe: true, args,
      ignoreDefaultArgs: ['--enable-automation'], handleSIGINT: false, handleSIGTERM: false, handleSIGHUP: false,
      timeout: 120000 });  // a loaded machine may start the browser slowly
    const fatal = (message) => {
      process.stderr.write('tabuh-web-sim: ' + message + '\n');
      shutDown().finally(() => process.exit(1));
    };
    browser.on('disconnected', () => {
      if (!closing)
        fatal('the browser ended unexpectedly');
    });
    const page = await browser.newPage();
    page.on('pageerror', (e) => process.stderr.write('tabuh-web-sim: page: ' + e.message + '\n'));
    page.on('console', (m) => {
      if (m.type() === 'error')
        process.stderr.write('tabuh-web-sim: page: ' + m.text() + '\n');
    });
    page.on('crash', () => fatal('the page crashed'));
    await page.goto('http://127.0.0.1:' + server.address().port + '/', { waitUntil: 'load', timeout: 120000 });
    const err = await page.evaluate(() => window.tabuhSim.ready);
    if (err)
      throw new Error(err);

    for (;;) {
      if (!queue.length) {
        if (inputEnded)
          break;
        await new Promise((resolve) => { wake = resolve; });
        continue;
      }
      const lines = queue.splice(0, queue.length);
      const { answers, finished, shots } = await page.evaluate((l) => window.tabuhSim.handleAll(l), lines);
      for (const shot of shots) {
        try {
          fs.writeFileSync(shot.path, Buffer.from(shot.png, 'base64'));
        } catch (e) {
          // The shot changed nothing; its answer becomes the failure, as the desktop driver's would.
          const was = JSON.parse(answers[shot.index]);
          // The desktop driver's words for a file it cannot open.
          const failed = { ok: false, error: 'cannot write ' + shot.path + ": Couldn't open " + shot.path };
          if (was.quit)
            failed.quit = true;
          answers[shot.index] = JSON.stringify(failed);
        }
      }
      if (answers.length)
        process.stdout.write(answers.join('\n') + '\n');
      if (finished)
        break;
    }
  } catch (e) {
    if (!closing) {
      process.stderr.write('tabuh-web-sim: ' + (e && e.message ? e.message : String(e)) + '\n');
      await shutDown();
      process.exit(1);
    }
  }
  await shutDown();
  process.exit(0);
}

module.exports = { main };

// node host.cjs PAGE_DIR ASSET_DIR: the folder of the driver's page and module, and the asset folder it loads.
if (require.main === module) {
  if (process.argv.length !== 4)
    fail('usage: host.cjs PAGE_DIR ASSET_DIR');
  main({ pageDir: process.argv[2], assetDir: process.argv[3] });
}
