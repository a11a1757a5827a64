#!/bin/bash
# Batches of sprite files: sprtool grid cutting 4 x 4 cells into an empty
# folder, 4,800 cells (a 320 x 240 picture) against 19,200 (640 x 480), and
# the 19,200 again over the files already there. Each time is the median of
# RUNS runs (default 3).
# Usage: bench/batch.sh [runs]   Targets: 19,200 new <= 1.5 x (4 x 4,800
# new) and <= 1.5 x (19,200 overwritten). Exits 0 either way. BUILD names
# the build folder (build-bench).
set -u
cd "$(dirname "$0")/.."
runs="${1:-3}"
jobs="$(script/jobs)"
build="${BUILD:-build-bench}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSPRCUT_BENCH=ON >/dev/null
cmake --build "$build" -j "$jobs" --target sprtool make_demo >/dev/null
tool="$PWD/$build/sprtool"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/make_demo" "$work" >/dev/null   # 0.pcx is 640 x 480
small="$work/small.pcx"
# A 320 x 240 picture: the top-left quarter of 0.pcx, cut and converted back.
"$tool" cut "$work/0.pcx" 0 0 320 240 "$work/q.SPR" >/dev/null
"$tool" topng "$work/q.SPR" "$work/q.png" >/dev/null && "$tool" topcx "$work/q.png" "$small" >/dev/null

seconds() {  # seconds a command takes
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    awk -v t=$((end - start)) 'BEGIN { printf "%.3f", t / 1e9 }'
}
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
new_small=() new_big=() over_big=()
for _ in $(seq 1 "$runs"); do
    rm -rf "$work/out" && mkdir "$work/out"
    new_small+=("$(seconds "$tool" grid "$small" 4 4 --dir "$work/out")")
    rm -rf "$work/out" && mkdir "$work/out"
    new_big+=("$(seconds "$tool" grid "$work/0.pcx" 4 4 --dir "$work/out")")
    over_big+=("$(seconds "$tool" grid "$work/0.pcx" 4 4 --dir "$work/out" --force)")
done
s="$(median "${new_small[@]}")" b="$(median "${new_big[@]}")" o="$(median "${over_big[@]}")"
awk -v s="$s" -v b="$b" -v o="$o" 'BEGIN {
    printf "%-40s %8.3f s\n", "4,800 cells into an empty folder", s
    printf "%-40s %8.3f s\n", "19,200 cells into an empty folder", b
    printf "%-40s %8.3f s\n", "19,200 cells over the same files", o
    r1 = b / (4 * s); r2 = b / o
    printf "%-40s %8.2fx <= 1.5x  %s\n", "19,200 new / (4 x 4,800 new)", r1, r1 <= 1.5 ? "met" : "NOT MET"
    printf "%-40s %8.2fx <= 1.5x  %s\n", "19,200 new / 19,200 overwritten", r2, r2 <= 1.5 ? "met" : "NOT MET"
}'
