#!/bin/bash
# Processor use of the real editor under Xvfb, each figure beside a trivial
# SDL2 yardstick measured in the same run:
#   active, nothing changing (a picture shown, the info panel on) against a
#     plain 60 Hz poll-and-sleep loop;
#   every frame changing (F10 held: the outline changes colour) against a
#     program that sends a full changing frame of the same size at 60 Hz;
#   inactive (the focus elsewhere: the loop blocks waiting for a message).
# Then, on the window surface, the frames sent as the 16 x 16 blocks that
# changed against the same editor sending every changed frame whole
# (SPRCUT_FRAME_UPLOAD=whole): nothing changing, the box moving (an arrow
# held), and a 4096 x 4096 picture scrolling (sprcut --large, the view
# following the box); the editor's and the X server's processor time
# together, a frame counter preloaded into the editor giving the time per
# frame sent. The two modes take turns, the order reversed every other run.
# (On the renderer's path the texture is sent whole: the blocks measured no
# cheaper there.)
# Each figure is the median of RUNS runs (default 5); the spread is printed.
# Usage: [BUILD=folder] bench/pacing.sh [runs] [seconds per figure, default 4]
# Targets: active <= 1.5 % of a core and <= 2x the loop; changing <= 6 % and
# <= 1x the full-frame program; inactive about 0 %. Exits 0 either way.
set -u
cd "$(dirname "$0")/.."
runs="${1:-5}"
seconds="${2:-4}"
. tests/window/xvfb_lib.sh
require_tools Xvfb xdotool
. bench/window/build.sh

SCRATCH="$(mktemp -d)"
demo="$SCRATCH/demo" large="$SCRATCH/large"
mkdir "$demo" "$large"
"$build"/make_demo "$demo" >/dev/null
"$build"/tests/located_picture 4096 4096 "$large/0.pcx" >/dev/null || { echo "pacing: no large picture" >&2; exit 1; }
"$build"/make_demo --resources "$large" >/dev/null 2>&1
start_xvfb
# Processor time in nanoseconds, from the scheduler (finer than clock ticks);
# %.0f, since mawk's %d stops at 2^31 (2 s of the X server's time).
ticks() { cat /proc/"$1"/task/*/schedstat | awk "{ s += \$1 } END { printf \"%.0f\", s }"; }
# Share of one core that process PID uses over SECONDS, in per cent.
measure() {
    local before after
    before="$(ticks "$1")"
    sleep "$seconds"
    after="$(ticks "$1")"
    awk -v t="$((after - before))" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * t / 1e9 / s }'
}
start() { (cd "${FOLDER:-$demo}" && exec env SPRCUT_SCREEN="${SPRCUT_SCREEN:-}" "$@") 2>"$SCRATCH/stderr" & EDITOR_PID=$!; }
# Waits for the editor's window; without one, says what was started and
# what it wrote, and ends the benchmark.
editor_ready() {
    wait_for_window "MAROVEL 16-Bit Image" >/dev/null && return
    echo "pacing: no window from $* (SPRCUT_SCREEN=${SPRCUT_SCREEN:-}); it wrote: $(head -c 500 "$SCRATCH/stderr")" >&2
    exit 1
}
stop() { kill "$EDITOR_PID" 2>/dev/null; wait "$EDITOR_PID" 2>/dev/null; EDITOR_PID=; }

active=() changing=() inactive=() loop=() full=()
active_gpu=() changing_gpu=()
for _ in $(seq 1 "$runs"); do
    # The GPU renderer's path (Mesa's software OpenGL under Xvfb), beside
    # the window surface's that Xvfb gets by itself.
    SPRCUT_SCREEN=renderer start "$build/sprcut"
    SPRCUT_SCREEN=renderer editor_ready sprcut
    xdotool keydown F8; sleep 0.05; xdotool keyup F8
    sleep 0.5
    active_gpu+=("$(measure "$EDITOR_PID")")
    xdotool keydown F10
    changing_gpu+=("$(measure "$EDITOR_PID")")
    xdotool keyup F10
    stop
    SPRCUT_SCREEN=surface start "$build/sprcut"
    SPRCUT_SCREEN=surface editor_ready sprcut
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
    start "$build/bench/yardstick" idle
    wait_for_window "sprcut yardstick" >/dev/null && sleep 0.5 && loop+=("$(measure "$EDITOR_PID")")
    stop
    start "$build/bench/yardstick" fill
    wait_for_window "sprcut yardstick" >/dev/null && sleep 0.5 && full+=("$(measure "$EDITOR_PID")")
    stop
done

# The changed blocks against whole frames on the window surface.
COUNTER="$SCRATCH/frames" RESULTS="$SCRATCH/upload"
: >"$RESULTS"
# Editor and X server processor time (ns), frames and window pixels sent,
# the wall clock (ns).
snapshot() {
    local counts
    counts="$(od -An -t u8 -N 16 "$COUNTER" 2>/dev/null)"
    echo "$(ticks "$EDITOR_PID") $(ticks "$XVFB_PID") ${counts:-0 0} $(date +%s%N)"
}
# Runs ACTION... and prints what it cost: both processes' share of one
# core, the editor's, the server's, frames sent a second, processor time
# of both a frame (us), window pixels a frame.
measure_upload() {
    local before after
    before="$(snapshot)"
    "$@"
    after="$(snapshot)"
    awk -v b="$before" -v a="$after" 'BEGIN {
        split(b, x); split(a, y)
        wall = (y[5] - x[5]) / 1e9; editor = y[1] - x[1]; server = y[2] - x[2]
        frames = y[3] - x[3]; pixels = y[4] - x[4]
        printf "%.3f %.3f %.3f %.1f %.1f %.0f\n", 100 * (editor + server) / 1e9 / wall, 100 * editor / 1e9 / wall,
            100 * server / 1e9 / wall, frames / wall, (frames > 0 ? (editor + server) / 1e3 / frames : 0),
            (frames > 0 ? pixels / frames : 0)
    }'
}
press() { xdotool keydown "$@"; sleep 0.1; xdotool keyup "$@"; }
half="$(awk -v s="$seconds" 'BEGIN { print s / 2 }')"
nothing_changing() { sleep "$seconds"; }
box_moving() { xdotool keydown Right; sleep "$half"; xdotool keyup Right; xdotool keydown Left; sleep "$half"; xdotool keyup Left; }
scrolling() { xdotool keydown Right; sleep "$seconds"; xdotool keyup Right; }
start_counted() {  # path mode sprcut arguments...
    local path="$1" mode="$2"
    shift 2
    rm -f "$COUNTER"
    SPRCUT_SCREEN="$path" start env LD_PRELOAD="$build/bench/libframe_counter.so" SPRCUT_FRAME_COUNTER="$COUNTER" \
        SPRCUT_FRAME_UPLOAD="$mode" "$build/sprcut" "$@"
    SPRCUT_SCREEN="$path" editor_ready "sprcut $* ($mode, in $FOLDER)"
    press F8   # the panel on
    sleep 1    # past the start's own work
}
upload_round() {  # run path mode
    local run="$1" path="$2" mode="$3"
    FOLDER="$demo" start_counted "$path" "$mode"
    echo "$path nothing $mode $run $(measure_upload nothing_changing)" >>"$RESULTS"
    echo "$path box $mode $run $(measure_upload box_moving)" >>"$RESULTS"
    stop
    # Ctrl + Right takes the box to the view's right edge; from there the
    # view follows the box a pixel a frame.
    FOLDER="$large" start_counted "$path" "$mode" --large
    press Control_L Right
    sleep 0.3
    echo "$path scroll $mode $run $(measure_upload scrolling)" >>"$RESULTS"
    stop
}
for run in $(seq 1 "$runs"); do
    modes=(blocks whole)
    if [ $((run % 2)) = 0 ]; then modes=(whole blocks); fi
    for mode in "${modes[@]}"; do upload_round "$run" surface "$mode"; done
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

echo
echo "changed 16 x 16 blocks against whole frames (SPRCUT_FRAME_UPLOAD=whole), median of $runs runs of $seconds s:"
echo "editor + X server, share of one core; frames sent a second; processor time a frame sent; window pixels a frame"
echo "ratio: blocks / whole of editor + X server, taken run by run (range in brackets)"
awk '
    function median(list,    n, v, i, j, t) {
        n = split(list, v, " ")
        for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
        low = v[1]; high = v[n]
        return v[int((n + 1) / 2)]
    }
    {
        key = $1 " " $2; mode = $3; run = $4
        if (!(key in seen)) { seen[key] = 1; order[++keys] = key }
        total[key, mode] = total[key, mode] " " $5; editor[key, mode] = editor[key, mode] " " $6
        server[key, mode] = server[key, mode] " " $7; fps[key, mode] = fps[key, mode] " " $8
        perframe[key, mode] = perframe[key, mode] " " $9; pixels[key, mode] = pixels[key, mode] " " $10
        value[key, mode, run] = $5; runs[key] = runs[key] " " run
    }
    END {
        printf "%-18s %-7s %-26s %-24s %8s %10s %9s\n", "path, figure", "mode", "total (editor + server)", "", "frames/s", "us/frame", "px/frame"
        for (k = 1; k <= keys; k++) {
            key = order[k]
            for (m = 1; m <= 2; m++) {
                mode = m == 1 ? "blocks" : "whole"
                t = median(total[key, mode]); tl = low; th = high
                printf "%-18s %-7s %6.2f%% (%5.2f-%5.2f)      %5.2f%% + %5.2f%%     %8.1f %10.1f %9.0f\n", (m == 1 ? key : ""), mode,
                    t, tl, th, median(editor[key, mode]), median(server[key, mode]), median(fps[key, mode]),
                    median(perframe[key, mode]), median(pixels[key, mode])
            }
            ratios = ""
            n = split(runs[key], r, " ")
            for (i = 1; i <= n; i++) {
                if (done[key, r[i]]++) continue
                if (value[key, "whole", r[i]] > 0) ratios = ratios " " value[key, "blocks", r[i]] / value[key, "whole", r[i]]
            }
            if (ratios != "") { rm = median(ratios); printf "%-18s ratio   %5.2fx (%4.2f-%4.2f)\n", "", rm, low, high }
        }
    }' "$RESULTS"
