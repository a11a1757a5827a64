#!/bin/bash
# Launch to first frame of the real editor under Xvfb, beside a trivial SDL2
# program that opens its window with the same flags and presents one frame.
# The two are started in turn, RUNS times each (default 7); the medians and
# the spread are printed, with the top-level windows each one mapped.
# Usage: bench/first_frame.sh [runs]   Target: the editor's median no later
# than the yardstick's (ratio <= 1.0, within the spread) and one window.
set -u
cd "$(dirname "$0")/.."
root="$PWD"
runs="${1:-7}"
. tests/window/xvfb_lib.sh
require_tools Xvfb
. bench/window/build.sh

SCRATCH="$(mktemp -d)"
"$build"/make_demo "$SCRATCH" >/dev/null
start_xvfb
watch() { (cd "$SCRATCH" && "$build/tests/first_frame" --settle 500 -- "$@"); }
editor=() yardstick=() editor_windows=() yardstick_windows=()
for _ in $(seq 1 "$runs"); do
    read -r _ ms _ windows < <(watch "$build/sprcut" 2>/dev/null)
    editor+=("$ms") editor_windows+=("$windows")
    read -r _ ms _ windows < <(watch "$build/bench/yardstick" once)
    yardstick+=("$ms") yardstick_windows+=("$windows")
done
summary() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { printf "%.0f %.0f %.0f", v[int((NR + 1) / 2)], v[1], v[NR] }'; }
read -r e_median e_low e_high <<<"$(summary "${editor[@]}")"
read -r y_median y_low y_high <<<"$(summary "${yardstick[@]}")"
printf '%-28s %8s %14s %8s\n' "launch to first frame" "median" "range" "windows"
printf '%-28s %6s ms %6s-%-5s ms %8s\n' "sprcut" "$e_median" "$e_low" "$e_high" "$(printf '%s\n' "${editor_windows[@]}" | sort -u | tr '\n' ' ')"
printf '%-28s %6s ms %6s-%-5s ms %8s\n' "yardstick (SDL2, one frame)" "$y_median" "$y_low" "$y_high" "$(printf '%s\n' "${yardstick_windows[@]}" | sort -u | tr '\n' ' ')"
awk -v e="$e_median" -v y="$y_median" 'BEGIN { printf "ratio sprcut / yardstick: %.2f\n", e / y }'
