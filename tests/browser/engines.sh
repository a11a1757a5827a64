#!/bin/sh
# What grid --trim --json, auto --json and pack write, loaded unmodified by
# PixiJS and Phaser (WebGL) in headless Chromium: every frame drawn by
# name and every step of every animation (Phaser's createFromAseprite for
# frames named by number) must show exactly what sprtool topng shows of the
# sprite; a packed atlas plays the animations of the atlas it was packed
# from, and an atlas packed from the editor's cut list puts each frame's
# pivot on the point it is drawn at. Atlases of a picture with every level
# of alpha, from grid, auto and pack in the picture's own colours, must show
# under each frame's rectangle exactly what the picture shows there. Skips (77) when Chromium or the
# packages are missing; script/bootstrap installs them.
set -eu
SPRTOOL="$1"
MAKE_DEMO="$2"
here="$(cd "$(dirname "$0")" && pwd)"
command -v node >/dev/null 2>&1 || { echo "SKIP: no node"; exit 77; }
command -v chromium >/dev/null 2>&1 || [ -n "${CHROMIUM:-}" ] || { echo "SKIP: no chromium"; exit 77; }
[ -d "$here/node_modules/puppeteer-core" ] || { echo "SKIP: npm packages not installed (script/bootstrap)"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
"$MAKE_DEMO" . >/dev/null
mkdir out
# The sprites' own 16-bit look in the atlas image, so that each frame can be
# held to its sprite file.
"$SPRTOOL" grid 1.PCX 80 60 --trim --skip-empty --dir out/grid --json out/grid.json --tags rows \
    --atlas-pixels sprites >/dev/null 2>&1
"$SPRTOOL" auto 1.PCX --dir out/auto --json out/auto.json --atlas-pixels sprites >/dev/null 2>&1
"$SPRTOOL" pack out/grid.json -o out/packed.png --json out/packed.json --padding 2 --extrude 1 >/dev/null
# Frames named by number, as Aseprite names them, more than ten to a row:
# sorted as text they would play 0, 1, 10, 11 ...
"$SPRTOOL" grid 1.PCX 40 30 --trim --skip-empty --dir out/numbered --json out/numbered.json --name '{n}' \
    --tags rows --atlas-pixels sprites >/dev/null 2>&1
"$SPRTOOL" pack out/numbered.json -o out/numbered-packed.png --json out/numbered-packed.json >/dev/null
# The editor's cut list, frames of two pictures named walk_N with pivots
# off their middles (one a third of its width in), as F5 keeps it: recut
# makes its sprites, pack its atlas; each frame drawn at a point must put
# its pivot pixel there.
node - > cutlist.json <<'LIST'
const records = [
  ['walk_0', 5, '1.PCX', 80, 0, 80, 60, [40, 59]],
  ['walk_1', 6, '1.PCX', 170, 10, 30, 40, [10, 39]],
  ['7.SPR', 7, '3.PCX', 40, 30, 64, 48, [0, 47]],
  ['8.SPR', 8, '3.PCX', 200, 100, 50, 50, null],
];
const frames = {};
for (const [key, number, picture, x, y, w, h, pivot] of records) {
  const frame = { frame: { x, y, w, h }, rotated: false, trimmed: false,
                  spriteSourceSize: { x: 0, y: 0, w, h }, sourceSize: { w, h } };
  const own = { sprite: `${number}.SPR`, picture, form: number % 2 ? 'run' : 'raw', pixels: 'Rgb565' };
  if (pivot) {
    frame.pivot = frame.anchor = { x: pivot[0] / w, y: pivot[1] / h };
    own.pivot = { x: pivot[0], y: pivot[1] };
  }
  frame.sprcut = own;
  frames[key] = frame;
}
const meta = { app: 'sprcut cut list', version: '1', image: '1.PCX', scale: '1' };
console.log(JSON.stringify({ frames, animations: { walk: ['walk_0', 'walk_1'] }, meta }, null, 2));
LIST
"$SPRTOOL" recut cutlist.json >/dev/null
"$SPRTOOL" pack cutlist.json -o out/cutlist-packed.png --json out/cutlist-packed.json --padding 2 \
    --atlas-pixels sprites >/dev/null
# A picture of soft-edged objects whose colours 16 bits cannot hold and
# whose alpha takes every level from 0 to 255.
node "$here/soft_picture.mjs" soft.png
"$SPRTOOL" grid soft.png 40 40 --trim --skip-empty --dir out/soft --json out/soft.json --tags rows >/dev/null 2>&1
"$SPRTOOL" auto soft.png --dir out/soft-auto --json out/soft-auto.json >/dev/null 2>&1
"$SPRTOOL" pack out/soft.json -o out/soft-packed.png --json out/soft-packed.json --extrude 1 >/dev/null
exec node "$here/engines.mjs" "$SPRTOOL" "$work" out/grid.json out/auto.json out/packed.json=out/grid.json \
    out/numbered-packed.json=out/numbered.json out/cutlist-packed.json=cutlist.json out/soft.json@soft.png \
    out/soft-auto.json@soft.png out/soft-packed.json=out/soft.json@soft.png
