#!/bin/bash
# How quickly sprtool starts and cuts: `sprtool cut` of a 200 x 150 box from
# a 640 x 480 PCX against `pcxtoppm FILE | pamcut` of the same box (netpbm,
# the yardstick) and against the floor, a static C program that reads the
# PCX and writes as many bytes decoding nothing (bench/startup_floor.c),
# plainly and saved as safely as sprtool saves; all run in turn RUNS times
# (default 21) so that they meet the same load. Prints the medians, the
# spread and the ratios (the shell's own start, `sh -c :`, taken off each
# before dividing), then what `sprtool --help` takes and how many libraries
# each command loads.
# Usage: bench/startup.sh [runs]   Targets: sprtool cut >= 1.5 x faster
# than the yardstick, within 1.5 x the floor.
# Exits 0 either way. BUILD names the build folder (build-bench).
set -u
cd "$(dirname "$0")/.."
runs="${1:-21}"
command -v pcxtoppm >/dev/null && command -v pamcut >/dev/null || {
    echo "startup: needs netpbm (apt-get install netpbm)"; exit 0; }
jobs="$(script/jobs)"
build="${BUILD:-build-bench}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSPRCUT_BENCH=ON >/dev/null
cmake --build "$build" -j "$jobs" --target sprtool sprtool_images sprtool_codecs make_demo >/dev/null
tool="$PWD/$build/sprtool"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/make_demo" "$work" >/dev/null   # 0.pcx is 640 x 480
picture="$work/0.pcx"
cc -O2 -static -o "$work/floor" bench/startup_floor.c

# Each time is that of a batch of 10 runs in one shell, divided by 10: a
# lone run through `sh -c` spread over milliseconds with the shell's own
# start, which the subtraction below only took off on average. Each run
# still pays its fork and exec, as any process started does.
micros() {  # microseconds the shell command $1 takes, a batch's mean
    local start=$EPOCHREALTIME
    sh -c "i=0; while [ \$i -lt 10 ]; do $1; i=\$((i + 1)); done" >/dev/null 2>&1
    local end=$EPOCHREALTIME
    echo $(( (${end/./} - ${start/./}) / 10 ))
}
summary() {  # median (min-max) in ms of the numbers given
    printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END {
        printf "%.2f ms (%.2f-%.2f)", v[int((NR + 1) / 2)] / 1000, v[1] / 1000, v[NR] / 1000 }'
}
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

cut="'$tool' cut '$picture' 100 100 200 150 '$work/cut.spr'"
yardstick="pcxtoppm '$picture' | pamcut 100 100 200 150 > '$work/cut.ppm'"
help="'$tool' --help"
floor="'$work/floor' '$picture' '$work/floor.spr'"
durable="'$work/floor' --durable '$picture' '$work/durable.spr'"
sh -c "$cut" && sh -c "$yardstick" && sh -c "$floor" && sh -c "$durable" || { echo "startup: a command failed"; exit 0; }
mine=() theirs=() helps=() floors=() durables=() shells=()
for _ in $(seq "$runs"); do
    mine+=("$(micros "$cut")")
    theirs+=("$(micros "$yardstick")")
    helps+=("$(micros "$help")")
    floors+=("$(micros "$floor")")
    durables+=("$(micros "$durable")")
    shells+=("$(micros ":")")
done
echo "sprtool cut 200 x 150 of 640 x 480   $(summary "${mine[@]}")"
echo "pcxtoppm | pamcut (yardstick)        $(summary "${theirs[@]}")"
echo "static floor, plain write            $(summary "${floors[@]}")"
echo "static floor, saved as sprtool saves $(summary "${durables[@]}")"
echo "sprtool --help                       $(summary "${helps[@]}")"
echo "the shell's loop alone (taken off)     $(summary "${shells[@]}")"
s="$(median "${shells[@]}")"
awk -v a="$(median "${theirs[@]}")" -v b="$(median "${mine[@]}")" -v s="$s" \
    'BEGIN { printf "sprtool cut is %.2f x faster than the yardstick (target >= 1.5 x), median of %d each\n", (a - s) / (b - s), '"$runs"' }'
awk -v f="$(median "${floors[@]}")" -v d="$(median "${durables[@]}")" -v b="$(median "${mine[@]}")" -v s="$s" \
    'BEGIN { printf "sprtool cut takes %.2f x the plain floor, %.2f x the floor saved as safely (target <= 1.5 x)\n", (b - s) / (f - s), (b - s) / (d - s) }'
libraries() { LD_DEBUG=files sh -c "exec $1" 2>&1 >/dev/null | grep -c 'calling init:'; }
echo "libraries initialised: cut $(libraries "$cut"), --help $(libraries "$help")," \
     "topng $(libraries "'$tool' topng '$work/cut.spr' '$work/cut.png'")"
