// Writes a PNG of 4 x 2 cells of 40 x 40, each a soft-edged disc in colours
// 16 bits cannot hold, and in the first cell a block whose alpha takes every
// level from 0 to 255: node soft_picture.mjs OUT.png
import { writeFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';

const width = 160, height = 80;
const rgba = Buffer.alloc(width * height * 4);
for (let y = 0; y < height; ++y)
  for (let x = 0; x < width; ++x) {
    const cell = Math.floor(y / 40) * 4 + Math.floor(x / 40);
    const cx = x % 40, cy = y % 40;
    const d = Math.hypot(cx - 19.5, cy - 19.5);
    let alpha = Math.round(255 * Math.max(0, Math.min(1, (18 - d) / 12)));
    if (cell === 0 && cx >= 12 && cx < 28 && cy >= 12 && cy < 28) alpha = (cy - 12) * 16 + (cx - 12);
    const i = (y * width + x) * 4;
    rgba[i] = 13 + 29 * cell + (cx % 3);
    rgba[i + 1] = 77 + 3 * cx;
    rgba[i + 2] = 201 - 3 * cy;
    rgba[i + 3] = alpha;
  }

const table = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
const crc = (bytes) => {
  let c = 0xffffffff;
  for (const b of bytes) c = table[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
};
const chunk = (type, data) => {
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const length = Buffer.alloc(4), sum = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  sum.writeUInt32BE(crc(body));
  return Buffer.concat([length, body, sum]);
};
const header = Buffer.alloc(13);
header.writeUInt32BE(width, 0);
header.writeUInt32BE(height, 4);
header.set([8, 6, 0, 0, 0], 8);
const rows = Buffer.alloc(height * (width * 4 + 1));
for (let y = 0; y < height; ++y) rgba.copy(rows, y * (width * 4 + 1) + 1, y * width * 4, (y + 1) * width * 4);
writeFileSync(process.argv[2], Buffer.concat([
  Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
  chunk('IHDR', header), chunk('IDAT', deflateSync(rows)), chunk('IEND', Buffer.alloc(0)),
]));
