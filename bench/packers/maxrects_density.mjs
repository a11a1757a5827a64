// Density of sprtool pack's pages beside maxrects-packer's on the same
// trimmed frames: reads the atlases one pack run wrote (its pages), packs
// their frames' rectangles again with maxrects-packer (padding 2, no
// rotation, pages up to MAX, as small as it makes them) and prints sprite
// pixels / page pixels for both.
//   node maxrects_density.mjs MAX ATLAS.json...
import { readFileSync } from "node:fs";
import { MaxRectsPacker } from "maxrects-packer/dist/maxrects-packer.mjs";

const [maxText, ...atlases] = process.argv.slice(2);
const max = Number(maxText);
if (!Number.isInteger(max) || max < 1 || atlases.length === 0) {
    console.error("usage: node maxrects_density.mjs MAX ATLAS.json...");
    process.exit(2);
}

const frames = [];
const ours = [];
for (const path of atlases) {
    const atlas = JSON.parse(readFileSync(path, "utf8"));
    const list = Array.isArray(atlas.frames) ? atlas.frames : Object.values(atlas.frames);
    for (const f of list) if (f.frame.w > 0 && f.frame.h > 0) frames.push({ width: f.frame.w, height: f.frame.h });
    ours.push({ width: atlas.meta.size.w, height: atlas.meta.size.h });
}
const spriteArea = frames.reduce((sum, f) => sum + f.width * f.height, 0);

const started = process.hrtime.bigint();
const packer = new MaxRectsPacker(max, max, 2, { smart: true, pot: false, square: false, allowRotation: false });
packer.addArray(frames.map((f) => ({ ...f })));
const took = Number(process.hrtime.bigint() - started) / 1e6;
const theirs = packer.bins.map((b) => ({ width: b.width, height: b.height }));

const describe = (pages) => {
    const area = pages.reduce((sum, p) => sum + p.width * p.height, 0);
    const sides = pages.map((p) => `${p.width} x ${p.height}`).join(", ");
    return { density: spriteArea / area, text: `${(100 * spriteArea / area).toFixed(1)} % on ${pages.length} (${sides})` };
};
const a = describe(ours), b = describe(theirs);
console.log(`${frames.length} frames: sprtool ${a.text}`);
console.log(`${" ".repeat(String(frames.length).length)}         maxrects-packer ${b.text}, packing ${took.toFixed(0)} ms`);
console.log(`density ratio sprtool / maxrects-packer ${(a.density / b.density).toFixed(3)}`);
