// Serves a folder of atlases made by sprtool, opens engines.html in headless
// Chromium and has PixiJS and Phaser draw every frame and every animation's
// first frame, unmodified; compares each pixel with sprtool topng of the
// sprite. Usage: node engines.mjs SPRTOOL FOLDER ATLAS.json...
// (atlas paths relative to FOLDER). Exits 0 when every pixel agrees.
import { execFileSync } from 'node:child_process';
import { readFileSync, mkdirSync } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const [sprtool, folder, ...atlases] = process.argv.slice(2);
const types = { '.html': 'text/html', '.js': 'text/javascript', '.json': 'application/json', '.png': 'image/png' };

// The browser: $CHROMIUM, or chromium on PATH.
function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      try { execFileSync('test', ['-x', path.join(dir, name)]); return path.join(dir, name); } catch {}
    }
  }
  throw new Error('no chromium on PATH (script/bootstrap installs it)');
}

function pngSize(file) {
  const bytes = readFileSync(file);
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

// Every frame in a slot of the largest source size, and every animation's
// first frame after them; the expected picture is topng of each sprite.
function jobFor(atlasPath) {
  const atlas = JSON.parse(readFileSync(path.join(folder, atlasPath)));
  const atlasFolder = path.dirname(atlasPath);
  const entries = Array.isArray(atlas.frames) ? atlas.frames.map((f) => [f.filename, f]) : Object.entries(atlas.frames);
  const slotW = Math.max(...entries.map(([, f]) => f.sourceSize.w)) + 2;
  const slotH = Math.max(...entries.map(([, f]) => f.sourceSize.h)) + 2;
  const animations = Object.keys(atlas.animations || {});
  const count = entries.length + animations.length, columns = Math.ceil(Math.sqrt(count));
  const expectedFolder = path.join(folder, 'expected', atlasPath.replace(/[/.]/g, '_'));
  mkdirSync(expectedFolder, { recursive: true });
  const expected = {};
  for (const [name, frame] of entries) {
    const png = path.join(expectedFolder, entries.indexOf(entries.find(([n]) => n === name)) + '.png');
    execFileSync(sprtool, ['topng', path.join(folder, atlasFolder, name), png]);
    const size = pngSize(png);
    // A trimmed sprite file sits at its offset in the frame; a whole one at 0.
    const whole = size.width === frame.sourceSize.w && size.height === frame.sourceSize.h;
    expected[name] = { url: '/' + path.relative(folder, png), dx: whole ? 0 : frame.spriteSourceSize.x,
                       dy: whole ? 0 : frame.spriteSourceSize.y };
  }
  const draws = [];
  const slot = (i) => ({ x: (i % columns) * slotW, y: Math.floor(i / columns) * slotH });
  entries.forEach(([name], i) => draws.push({ frame: name, ...slot(i), expected: expected[name].url,
                                              dx: expected[name].dx, dy: expected[name].dy }));
  animations.forEach((name, i) => {
    const first = atlas.animations[name][0];
    draws.push({ animation: name, ...slot(entries.length + i), expected: expected[first].url,
                 dx: expected[first].dx, dy: expected[first].dy });
  });
  const tags = Object.fromEntries((atlas.meta.frameTags || []).map((t) => [t.name, t]));
  return {
    atlas: '/' + atlasPath, image: '/' + path.posix.join(atlasFolder, atlas.meta.image),
    // Even sides: Phaser's camera centres on the middle of the canvas, and
    // on an odd side that lands between pixels and shifts every one.
    width: 2 * Math.ceil((columns * slotW) / 2), height: 2 * Math.ceil((Math.ceil(count / columns) * slotH) / 2),
    draws, frameOrder: entries.map(([name]) => name), tags, frames: entries.length,
    animations: animations.length,
  };
}

const server = http.createServer((request, response) => {
  const url = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
  const file = url === '/' ? path.join(here, 'engines.html')
    : url.startsWith('/lib/') ? path.join(here, 'node_modules', url.slice(5)) : path.join(folder, url);
  try {
    const body = readFileSync(file);
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    response.end(body);
  } catch {
    response.writeHead(404);
    response.end();
  }
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const port = server.address().port;

const args = ['--headless=new', '--no-first-run', '--disable-background-networking', '--disable-component-update',
              '--disable-sync', '--disable-quic', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: findChromium(), args, userDataDir: undefined });
let failed = false;
try {
  const page = await browser.newPage();
  page.on('pageerror', (error) => { console.error('page error:', error.message); failed = true; });
  await page.goto(`http://127.0.0.1:${port}/`);
  for (const atlasPath of atlases) {
    const job = jobFor(atlasPath);
    const results = await page.evaluate((j) => check(j), job);
    for (const [engine, { missing, differing }] of Object.entries(results)) {
      const ok = missing === 0 && differing === 0;
      failed ||= !ok;
      console.log(`${atlasPath} in ${engine}: ${job.frames} frames, ${job.animations} animations, ` +
                  `${missing} not found, ${differing} pixels differ: ${ok ? 'PASS' : 'FAIL'}`);
    }
  }
} finally {
  await browser.close();
  server.close();
}
process.exit(failed ? 1 : 0);
