#!/bin/sh
# What grid --trim --json, auto --json and pack write, loaded unmodified by
# PixiJS and Phaser (WebGL) in headless Chromium: every frame drawn by
# name and every step of every animation (Phaser's createFromAseprite for
# frames named by number) must show exactly what sprtool topng shows of the
# sprite; a packed atlas plays the animations of the atlas it was packed
# from. Skips (77) when Chromium or the packages are missing;
# script/bootstrap installs them.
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
exec node "$here/engines.mjs" "$SPRTOOL" "$work" out/grid.json out/auto.json out/packed.json=out/grid.json \
    out/numbered-packed.json=out/numbered.json
