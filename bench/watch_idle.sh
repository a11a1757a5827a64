#!/bin/bash
# What watching the files costs at rest: the real editor under Xvfb, the
# picture and F6's sprite shown, the info panel on, nothing changing, run
# plainly and with --watch --cut-list (a status call for each file four
# times a second, the cut list looked at as often), the two taking turns in
# every run. Each figure is the median of RUNS runs (default 5) of SECONDS
# (default 4), with its range; the ratio is taken run by run.
# Usage: [BUILD=folder] bench/watch_idle.sh [runs] [seconds]
# Target: the watching editor within the plain one's noise (ratio <= 1.2x).
set -u
cd "$(dirname "$0")/.."
runs="${1:-5}"
seconds="${2:-4}"
. tests/window/xvfb_lib.sh
require_tools Xvfb xdotool
. bench/window/build.sh

SCRATCH="$(mktemp -d)"
"$build"/make_demo "$SCRATCH" >/dev/null
start_xvfb
ticks() { cat /proc/"$1"/task/*/schedstat | awk '{ s += $1 } END { printf "%.0f", s }'; }
measure() {
    local before after
    before="$(ticks "$1")"
    sleep "$seconds"
    after="$(ticks "$1")"
    awk -v t="$((after - before))" -v s="$seconds" 'BEGIN { printf "%.3f", 100 * t / 1e9 / s }'
}
tap() { xdotool keydown "$1"; sleep 0.05; xdotool keyup "$1"; }
plain=() watching=() ratios=()
for _ in $(seq 1 "$runs"); do
    for mode in plain watching; do
        options=()
        [ "$mode" = watching ] && options=(--watch --cut-list)
        (cd "$SCRATCH" && exec "$build/sprcut" "${options[@]}") 2>/dev/null &
        EDITOR_PID=$!
        wait_for_window "MAROVEL 16-Bit Image" >/dev/null || { echo "watch_idle: no window" >&2; exit 1; }
        tap F5
        wait_until 30 test -f "$SCRATCH/0.SPR" || { echo "watch_idle: F5 saved nothing" >&2; exit 1; }
        tap F6
        tap F8
        sleep 0.5
        figure="$(measure "$EDITOR_PID")"
        if [ "$mode" = plain ]; then plain+=("$figure"); else watching+=("$figure"); fi
        kill "$EDITOR_PID"
        wait "$EDITOR_PID" 2>/dev/null
        EDITOR_PID=
        rm -f "$SCRATCH/0.SPR" "$SCRATCH/cutlist.json"
    done
    ratios+=("$(awk -v w="${watching[-1]}" -v p="${plain[-1]}" 'BEGIN { printf "%.2f", (p > 0 ? w / p : 0) }')")
done
median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
range() { printf '%s\n' "$@" | sort -n | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%s-%s", lo, hi }'; }
echo "median of $runs runs of $seconds s each, share of one core (range in brackets)"
echo "plain editor, at rest        $(median "${plain[@]}")% ($(range "${plain[@]}"))"
echo "--watch --cut-list, at rest  $(median "${watching[@]}")% ($(range "${watching[@]}"))"
echo "ratio watching / plain       $(median "${ratios[@]}")x ($(range "${ratios[@]}")) <= 1.2x"
