#!/bin/sh
# Packing density on a real sheet: the helicopter of Debian's btanks-data
# (installed when missing), cut by grid --trim into its 24 frames, packed by
# sprtool's MaxRects packer and by a plain shelf packer.
set -eu
cd "$(dirname "$0")/.."
sheet=/usr/share/games/btanks/data/tiles/helicopter.png
if [ ! -f "$sheet" ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q btanks-data >/dev/null
fi
jobs="$(script/jobs)"
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSPRCUT_BENCH=ON >/dev/null
cmake --build build-bench -j "$jobs" --target sprtool pack_density >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
build-bench/sprtool grid "$sheet" 128 128 --trim --skip-empty --dir "$work/heli" >/dev/null 2>&1
echo "$(basename "$sheet") (1024 x 384), frames of 128 x 128 trimmed:"
build-bench/bench/pack_density "$work"/heli/*.SPR
# Sprites of many sizes: every object auto finds on three sheets.
tiles="$(dirname "$sheet")"
for name in helicopter boat machinegunner; do
    build-bench/sprtool auto "$tiles/$name.png" --dir "$work/mixed/$name" >/dev/null 2>&1
done
echo "every object of helicopter.png, boat.png and machinegunner.png (auto):"
build-bench/bench/pack_density "$work"/mixed/*/*.SPR
