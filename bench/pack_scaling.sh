#!/bin/sh
# What sprtool pack costs as its work grows, each figure against the
# smallest of the same run: 1,000 / 10,000 / 100,000 tiny frames of one
# atlas (near n log n: 13x and 170x, not the square), the packer alone on
# their rectangles (its page search has a fixed budget, so it grows slower
# than n log n), and 250 / 4,000 pages of one frame each (near n: 16x).
# BUILD names the build folder (build-bench by default).
set -eu
cd "$(dirname "$0")/.."
build="${BUILD:-build-bench}"
jobs="$(nproc 2>/dev/null || echo 2)"
[ "$jobs" -gt 4 ] && jobs=4
if [ "$build" = build-bench ]; then
    cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSPRCUT_BENCH=ON >/dev/null
fi
cmake --build "$build" -j "$jobs" --target pack_scaling >/dev/null
"$build"/bench/pack_scaling frames 1000 10000 100000
"$build"/bench/pack_scaling packer 1000 10000 100000
"$build"/bench/pack_scaling pages 250 4000
