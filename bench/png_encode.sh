#!/bin/sh
# The PNG writer on what it writes most: pack pages of real sprites (every
# object auto finds on three tilesets of Debian's btanks-data, installed
# when missing, packed onto one page) and the tilesets themselves, beside
# libpng's writer at its defaults on the same pixels.
set -eu
cd "$(dirname "$0")/.."
tiles=/usr/share/games/btanks/data/tilesets
if [ ! -d "$tiles" ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q btanks-data >/dev/null
fi
jobs="$(script/jobs)"
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSPRCUT_BENCH=ON >/dev/null
cmake --build build-bench -j "$jobs" --target sprtool png_encode >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for name in objects trees destruction; do
    build-bench/sprtool auto "$tiles/$name.png" --dir "$work/$name" --json "$work/$name.json" >/dev/null 2>&1
done
build-bench/sprtool pack "$work/objects.json" "$work/trees.json" "$work/destruction.json" -o "$work/page.png" \
    --json "$work/page.json" >/dev/null
echo "a pack page and the three atlas images:"
build-bench/bench/png_encode "$work/page.png" "$work/objects.png" "$work/trees.png" "$work/destruction.png"
echo "every tileset of btanks-data:"
build-bench/bench/png_encode "$tiles"/*.png
