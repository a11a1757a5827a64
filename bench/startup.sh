#!/bin/bash
# How quickly sprtool starts and cuts: `sprtool cut` of a 200 x 150 box from
# a 640 x 480 PCX against `pcxtoppm FILE | pamcut` of the same box (netpbm,
# the yardstick), run in turn RUNS times (default 21) so that both meet the
# same load; prints the medians, the spread and the ratio, then what
# `sprtool --help` takes and how many libraries each command loads.
# Usage: bench/startup.sh [runs]   Target: sprtool cut >= 1.5 x faster.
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

micros() {  # microseconds the shell command $1 takes
    local start=$EPOCHREALTIME
    sh -c "$1" >/dev/null 2>&1
    local end=$EPOCHREALTIME
    echo $(( (${end/./} - ${start/./}) ))
}
summary() {  # median (min-max) in ms of the numbers given
    printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END {
        printf "%.2f ms (%.2f-%.2f)", v[int((NR + 1) / 2)] / 1000, v[1] / 1000, v[NR] / 1000 }'
}
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

cut="'$tool' cut '$picture' 100 100 200 150 '$work/cut.spr'"
yardstick="pcxtoppm '$picture' | pamcut 100 100 200 150 > '$work/cut.ppm'"
help="'$tool' --help"
sh -c "$cut" && sh -c "$yardstick" || { echo "startup: a command failed"; exit 0; }
mine=() theirs=() helps=()
for _ in $(seq "$runs"); do
    mine+=("$(micros "$cut")")
    theirs+=("$(micros "$yardstick")")
    helps+=("$(micros "$help")")
done
echo "sprtool cut 200 x 150 of 640 x 480   $(summary "${mine[@]}")"
echo "pcxtoppm | pamcut (yardstick)        $(summary "${theirs[@]}")"
echo "sprtool --help                       $(summary "${helps[@]}")"
awk -v a="$(median "${theirs[@]}")" -v b="$(median "${mine[@]}")" \
    'BEGIN { printf "sprtool cut is %.2f x faster than the yardstick (target >= 1.5 x), median of %d each\n", a / b, '"$runs"' }'
libraries() { LD_DEBUG=files sh -c "exec $1" 2>&1 >/dev/null | grep -c 'calling init:'; }
echo "libraries initialised: cut $(libraries "$cut"), --help $(libraries "$help")," \
     "topng $(libraries "'$tool' topng '$work/cut.spr' '$work/cut.png'")"
