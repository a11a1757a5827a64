#!/bin/bash
# Processor use of the real editor under Xvfb, each figure beside a trivial
# SDL2 yardstick measured in the same run:
#   active, nothing changing (a picture shown, the info panel on) against a
#     plain 60 Hz poll-and-sleep loop;
#   every frame changing (F10 held: the outline changes colour) against a
#     program that sends a full changing frame of the same size at 60 Hz;
#   inactive (the focus elsewhere: the loop blocks waiting for a message).
# Each figure is the median of RUNS runs (default 5); the spread is printed.
# Usage: bench/pacing.sh [runs] [seconds per figure, default 4]
# Targets: active <= 1.5 % of a core and <= 2x the loop; changing <= 6 % and
# <= 1x the full-frame program; inactive about 0 %. Exits 0 either way.
set -u
cd "$(dirname "$0")/.."
root="$PWD"
runs="${1:-5}"
seconds="${2:-4}"
. tests/window/xvfb_lib.sh
require_tools Xvfb xdotool
. bench/window/build.sh

SCRATCH="$(mktemp -d)"
build-bench/make_demo "$SCRATCH" >/dev/null
start_xvfb
# Processor time in nanoseconds, from the scheduler (finer than clock ticks).
ticks() { cat /proc/"$1"/task/*/schedstat | awk "{ s += \$1 } END { printf \"%d\", s }"; }
# Share of one core that process PID uses over SECONDS, in per cent.
measure() {
    local before after
    before="$(ticks "$1")"
    sleep "$seconds"
    after="$(ticks "$1")"
    awk -v t="$((after - before))" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * t / 1e9 / s }'
}
start() { (cd "$SCRATCH" && exec env SPRCUT_SCREEN="${SPRCUT_SCREEN:-}" "$@") 2>/dev/null & EDITOR_PID=$!; }
stop() { kill "$EDITOR_PID" 2>/dev/null; wait "$EDITOR_PID" 2>/dev/null; EDITOR_PID=; }

active=() changing=() inactive=() loop=() full=()
active_gpu=() changing_gpu=()
for _ in $(seq 1 "$runs"); do
    # The GPU renderer's path (Mesa's software OpenGL under Xvfb), beside
    # the window surface's that Xvfb gets by itself.
    SPRCUT_SCREEN=renderer start "$root/build-bench/sprcut"
    wait_for_window "MAROVEL 16-Bit Image" >/dev/null || { echo "pacing: no window" >&2; exit 1; }
    xdotool keydown F8; sleep 0.05; xdotool keyup F8
    sleep 0.5
    active_gpu+=("$(measure "$EDITOR_PID")")
    xdotool keydown F10
    changing_gpu+=("$(measure "$EDITOR_PID")")
    xdotool keyup F10
    stop
    SPRCUT_SCREEN=surface start "$root/build-bench/sprcut"
    wait_for_window "MAROVEL 16-Bit Image" >/dev/null || { echo "pacing: no window" >&2; exit 1; }
    xdotool keydown F8; sleep 0.05; xdotool keyup F8   # the panel on
    sleep 0.5
    active+=("$(measure "$EDITOR_PID")")
    xdotool keydown F10
    changing+=("$(measure "$EDITOR_PID")")
    xdotool keyup F10
    # Take the focus away: the root window gets it.
    xdotool windowfocus "$(xdotool search --maxdepth 0 --name '' 2>/dev/null | head -n1)" 2>/dev/null
    sleep 0.3
    inactive+=("$(measure "$EDITOR_PID")")
    stop
    start "$root/build-bench/bench/yardstick" idle
    wait_for_window "sprcut yardstick" >/dev/null && sleep 0.5 && loop+=("$(measure "$EDITOR_PID")")
    stop
    start "$root/build-bench/bench/yardstick" fill
    wait_for_window "sprcut yardstick" >/dev/null && sleep 0.5 && full+=("$(measure "$EDITOR_PID")")
    stop
done

# "median low high" of the numbers given.
summary() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)], v[1], v[NR] }'; }
row() {  # name, target %, yardstick name, target ratio, values..., --, yardstick values...
    local name="$1" target="$2" yardstick="$3" ratio_target="$4"
    shift 4
    local values=() yardsticks=()
    while [ "$1" != "--" ]; do values+=("$1"); shift; done
    shift
    yardsticks=("$@")
    read -r m lo hi <<<"$(summary "${values[@]}")"
    if [ "${#yardsticks[@]}" -gt 0 ]; then
        read -r ym ylo yhi <<<"$(summary "${yardsticks[@]}")"
    else
        ym=""
    fi
    awk -v n="$name" -v m="$m" -v lo="$lo" -v hi="$hi" -v t="$target" -v y="$yardstick" -v ym="$ym" \
        -v ylo="${ylo:-}" -v yhi="${yhi:-}" -v rt="$ratio_target" 'BEGIN {
        ok = m <= t
        printf "%-30s %6.2f%% (%5.2f-%5.2f) <= %4.1f%%  %-8s", n, m, lo, hi, t, ok ? "met" : "NOT MET"
        if (ym != "") {
            r = ym > 0 ? m / ym : 0
            printf "  %-18s %5.2f%% (%5.2f-%5.2f)  ratio %5.2fx <= %sx  %s", y, ym, ylo, yhi, r, rt, (r <= rt) ? "met" : "NOT MET"
        }
        printf "\n"
    }'
}
echo "median of $runs runs of $seconds s each, share of one core (range in brackets)"
row "active, nothing changing" 1.5 "poll-and-sleep" 2 "${active[@]}" -- "${loop[@]}"
row "every frame changing (F10)" 6 "full frame 60 Hz" 1 "${changing[@]}" -- "${full[@]}"
row "inactive (focus elsewhere)" 0.5 "" "" "${inactive[@]}" --
row "renderer: nothing changing" 1.5 "poll-and-sleep" 2 "${active_gpu[@]}" -- "${loop[@]}"
row "renderer: every frame (F10)" 6 "full frame 60 Hz" 1 "${changing_gpu[@]}" -- "${full[@]}"
