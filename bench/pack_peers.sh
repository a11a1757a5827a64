#!/bin/sh
# Packing density of sprtool pack beside maxrects-packer (npm, pinned in
# bench/packers/package-lock.json) on the same trimmed frames of real
# sheets: the 825 objects auto finds on three btanks sheets, the 2,080
# tiles of crawl's player.png (grid 32 x 32, trimmed) and the 10,876
# objects of every btanks sheet. Padding 2, no rotation, pages up to 2048.
# Each pack is the whole command, timed; maxrects-packer's figure is its
# packing alone. BUILD names the build folder (build-bench by default).
set -eu
cd "$(dirname "$0")/.."
build="${BUILD:-build-bench}"
jobs="$(script/jobs)"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
tiles=/usr/share/games/btanks/data/tiles
if [ ! -d "$tiles" ]; then
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q btanks-data >/dev/null
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# crawl's tiles come as a package that installs the game's data, not the
# game: it is unpacked here only.
(cd "$work" && apt-get download -q crawl-tiles-data >/dev/null 2>&1 && dpkg -x crawl-tiles-data_*.deb crawl)
player="$work/crawl/usr/share/crawl/dat/tiles/player.png"
if [ ! -d bench/packers/node_modules/maxrects-packer ]; then
    (cd bench/packers && npm ci --no-audit --no-fund >/dev/null)
fi
if [ "$build" = build-bench ]; then
    cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSPRCUT_BENCH=ON >/dev/null
fi
cmake --build "$build" -j "$jobs" --target sprtool >/dev/null
sprtool="$(pwd)/$build/sprtool"

for name in helicopter boat machinegunner; do
    "$sprtool" auto "$tiles/$name.png" --dir "$work/objects/$name" >/dev/null 2>&1
done
"$sprtool" grid "$player" 32 32 --trim --skip-empty --dir "$work/crawl_tiles" >/dev/null 2>&1
for sheet in "$tiles"/*.png; do
    "$sprtool" auto "$sheet" --dir "$work/all/$(basename "$sheet" .png)" >/dev/null 2>&1
done

packed() {
    label="$1"
    shift
    echo "$label:"
    start="$(date +%s.%N)"
    "$sprtool" pack "$@" -o "$work/out/$label/atlas.png" --json "$work/out/$label/atlas.json" >/dev/null
    end="$(date +%s.%N)"
    printf '  sprtool pack, the whole command: %.2f s\n' "$(echo "$end - $start" | bc)"
    (cd bench/packers && node maxrects_density.mjs 2048 "$work/out/$label"/atlas*.json) | sed 's/^/  /'
}
packed "btanks objects" "$work"/objects/*/*.SPR
packed "crawl tiles" "$work"/crawl_tiles/*.SPR
# shellcheck disable=SC2046 # the names are sprtool's own numbers
packed "all btanks sheets" $(find "$work/all" -name '*.SPR' | sort)
