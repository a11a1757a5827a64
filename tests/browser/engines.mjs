// Serves a folder of atlases made by sprtool, opens engines.html in headless
// Chromium and has PixiJS and Phaser draw every frame and every step of
// every animation, unmodified; compares each pixel with sprtool topng of
// the sprite. Usage: node engines.mjs SPRTOOL FOLDER ATLAS.json[=SOURCE.json][@PICTURE]...
// (paths relative to FOLDER; SOURCE, the atlas ATLAS was packed from,
// gives the animations and pixels expected; PICTURE, the picture the atlas
// was cut from, gives the pixels instead: each frame must show the
// picture's own under its rectangle). Exits 0 when every pixel agrees.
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

// The animations an atlas must hold, each frame by name: those of the
// atlas it was packed from when one is given (ATLAS.json=SOURCE.json), so
// that a packed atlas is held to what it was made from.
function readAtlas(atlasPath) {
  const atlas = JSON.parse(readFileSync(path.join(folder, atlasPath)));
  const entries = Array.isArray(atlas.frames) ? atlas.frames.map((f) => [f.filename, f]) : Object.entries(atlas.frames);
  return { atlas, entries };
}

// Every frame in a slot of the largest source size, then every step of
// every animation; the expected picture of a frame is topng of its sprite,
// or, for an atlas packed from another, its rectangle in that atlas's image.
function jobFor(argument) {
  const [atlases, picture] = argument.split('@');
  const [atlasPath, sourcePath] = atlases.split('=');
  const { atlas, entries } = readAtlas(atlasPath);
  const source = sourcePath ? readAtlas(sourcePath) : null;
  const atlasFolder = path.dirname(atlasPath);
  const slotW = Math.max(...entries.map(([, f]) => f.sourceSize.w)) + 2;
  const slotH = Math.max(...entries.map(([, f]) => f.sourceSize.h)) + 2;
  const wanted = (source ? source.atlas : atlas).animations || {};
  const animations = Object.keys(wanted);
  const steps = animations.reduce((n, name) => n + wanted[name].length, 0);
  const count = entries.length + steps, columns = Math.ceil(Math.sqrt(count));
  const expectedFolder = path.join(folder, 'expected', atlasPath.replace(/[/.]/g, '_'));
  mkdirSync(expectedFolder, { recursive: true });
  const expected = {};
  // The editor's cut list: its frames are its sprite files, whole, each
  // with the pivot in pixels that an engine must put on the point drawn at.
  const cutList = source?.atlas.meta?.app === 'sprcut cut list';
  const pivots = {};
  if (cutList) {
    source.entries.forEach(([name, f], i) => {
      const png = path.join(expectedFolder, 'list' + i + '.png');
      execFileSync(sprtool, ['topng', path.join(folder, path.dirname(sourcePath), f.sprcut.sprite), png]);
      expected[name] = { url: '/' + path.relative(folder, png), sx: 0, sy: 0, w: f.sourceSize.w, h: f.sourceSize.h,
                         dx: 0, dy: 0 };
      if (f.sprcut.pivot) pivots[name] = f.sprcut.pivot;
    });
  } else if (picture) {
    // The rectangles the frames were cut from: the source's, or the atlas's
    // own when it was cut from the picture itself.
    for (const [name, f] of (source || { entries }).entries)
      expected[name] = { url: '/' + picture, sx: f.frame.x, sy: f.frame.y, w: f.frame.w, h: f.frame.h,
                         dx: f.spriteSourceSize.x, dy: f.spriteSourceSize.y };
  } else if (source) {
    const image = '/' + path.posix.join(path.dirname(sourcePath), source.atlas.meta.image);
    for (const [name, f] of source.entries)
      expected[name] = { url: image, sx: f.frame.x, sy: f.frame.y, w: f.frame.w, h: f.frame.h,
                         dx: f.spriteSourceSize.x, dy: f.spriteSourceSize.y };
  } else {
    entries.forEach(([name, frame], i) => {
      const png = path.join(expectedFolder, i + '.png');
      execFileSync(sprtool, ['topng', path.join(folder, atlasFolder, name), png]);
      const size = pngSize(png);
      // A trimmed sprite file sits at its offset in the frame; a whole one at 0.
      const whole = size.width === frame.sourceSize.w && size.height === frame.sourceSize.h;
      expected[name] = { url: '/' + path.relative(folder, png), sx: 0, sy: 0, w: size.width, h: size.height,
                         dx: whole ? 0 : frame.spriteSourceSize.x, dy: whole ? 0 : frame.spriteSourceSize.y };
    });
  }
  const draws = [];
  const slot = (i) => ({ x: (i % columns) * slotW, y: Math.floor(i / columns) * slotH });
  entries.forEach(([name], i) =>
    draws.push({ frame: name, ...slot(i), expected: expected[name], pivot: pivots[name] }));
  for (const name of animations)
    wanted[name].forEach((frame, step) =>
      draws.push({ animation: name, step, ...slot(draws.length), expected: expected[frame], pivot: pivots[frame] }));
  const tags = Object.fromEntries((atlas.meta.frameTags || []).map((t) => [t.name, t]));
  // Frames named by their place, as Aseprite names them: Phaser's
  // createFromAseprite plays the frames a tag's range names.
  const aseprite = entries.every(([name], i) => name === String(i));
  return {
    atlas: '/' + atlasPath, image: '/' + path.posix.join(atlasFolder, atlas.meta.image),
    // Even sides: Phaser's camera centres on the middle of the canvas, and
    // on an odd side that lands between pixels and shifts every one.
    width: 2 * Math.ceil((columns * slotW) / 2), height: 2 * Math.ceil((Math.ceil(count / columns) * slotH) / 2),
    draws, frameOrder: entries.map(([name]) => name), tags, aseprite, frames: entries.length,
    lengths: Object.fromEntries(animations.map((name) => [name, wanted[name].length])),
    animations: animations.length, steps,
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
      console.log(`${atlasPath} in ${engine}: ${job.frames} frames, ${job.animations} animations ` +
                  `(${job.steps} steps${engine === 'phaser' && job.aseprite ? ', createFromAseprite' : ''}), ` +
                  `${missing} not found, ${differing} pixels differ: ${ok ? 'PASS' : 'FAIL'}`);
    }
  }
} finally {
  await browser.close();
  server.close();
}
process.exit(failed ? 1 : 0);
