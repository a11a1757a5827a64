#!/bin/bash
# Processor use of the real editor under Xvfb: while active and drawing at
# 60 Hz (a picture loaded, the info panel on), while every frame changes,
# and while inactive (another window has the focus, the loop blocks waiting
# for a message).
# Usage: bench/pacing.sh [build folder]   Target: at most 5 % of one core
# active, about 0 % inactive. Prints a small table; exits 0 either way.
set -u
cd "$(dirname "$0")/.."
root="$PWD"
BUILD="${1:-build}"
. tests/window/xvfb_lib.sh
require_tools Xvfb xdotool
[ -x "$BUILD/sprcut" ] || { echo "pacing: build $BUILD/sprcut first (script/build)" >&2; exit 1; }

SCRATCH="$(mktemp -d)"
"$BUILD/make_demo" "$SCRATCH" >/dev/null
start_xvfb
(cd "$SCRATCH" && exec "$root/$BUILD/sprcut") 2>/dev/null &
EDITOR_PID=$!
wait_for_window "MAROVEL 16-Bit Image" >/dev/null || { echo "pacing: no window" >&2; exit 1; }
sleep 0.5
hold_key 0.05 F8   # the panel on
sleep 1

ticks() { awk '{print $14 + $15}' "/proc/$EDITOR_PID/stat"; }
per_second="$(getconf CLK_TCK)"
# Share of one core used over SECONDS, in per cent.
measure() {
    local before after
    before="$(ticks)"
    sleep "$1"
    after="$(ticks)"
    awk -v t="$((after - before))" -v hz="$per_second" -v s="$1" 'BEGIN { printf "%.1f", 100 * t / hz / s }'
}
active="$(measure 10)"
# F10 held: the outline changes colour in every frame, so every frame is sent.
xdotool keydown F10
changing="$(measure 5)"
xdotool keyup F10

# Take the focus away: the root window gets it.
xdotool windowfocus "$(xdotool search --maxdepth 0 --name '' 2>/dev/null | head -n1)" 2>/dev/null
sleep 0.5
inactive="$(measure 5)"
kill -0 "$EDITOR_PID" 2>/dev/null || { echo "pacing: the editor ended during the measurement" >&2; exit 1; }

verdict() { awk -v v="$1" -v t="$2" 'BEGIN { print (v <= t) ? "met" : "NOT MET" }'; }
printf '%-34s %8s %8s  %s\n' "figure" "value" "target" "result"
printf '%-34s %7s%% %7s%%  %s\n' "active, 60 Hz, panel on" "$active" "5" "$(verdict "$active" 5)"
printf '%-34s %7s%% %7s%%  %s\n' "active, every frame changes" "$changing" "5" "$(verdict "$changing" 5)"
printf '%-34s %7s%% %7s%%  %s\n' "inactive (focus elsewhere)" "$inactive" "0.5" "$(verdict "$inactive" 0.5)"
