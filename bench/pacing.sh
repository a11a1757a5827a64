#!/bin/bash
# Processor use of the real editor under Xvfb: while active and drawing at
# 60 Hz (a picture loaded, the info panel on), and while inactive (another
# window has the focus, the loop blocks waiting for a message).
# Usage: bench/pacing.sh [build folder]   Target: at most 5 % of one core
# active, about 0 % inactive. Prints a small table; exits 0 either way.
set -u
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "pacing: $tool is not installed" >&2; exit 1; }
done
[ -x "$BUILD/sprcut" ] || { echo "pacing: build $BUILD/sprcut first (script/build)" >&2; exit 1; }

folder="$(mktemp -d)"
"$BUILD/make_demo" "$folder" >/dev/null
fd_file="$(mktemp)"
Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >"$fd_file" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb $pid 2>/dev/null; rm -rf "$folder" "$fd_file"' EXIT
for _ in $(seq 1 100); do [ -s "$fd_file" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$fd_file")"

(cd "$folder" && exec "$OLDPWD/$BUILD/sprcut") 2>/dev/null &
pid=$!
for _ in $(seq 1 100); do xdotool search --name "MAROVEL 16-Bit Image" >/dev/null 2>&1 && break; sleep 0.05; done
sleep 0.5
xdotool keydown F8; sleep 0.05; xdotool keyup F8   # the panel on
sleep 1

ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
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

# Take the focus away: a window of our own gets it.
xdotool search --name "MAROVEL 16-Bit Image" >/dev/null
xdotool windowfocus --sync "$(xdotool getwindowfocus)" 2>/dev/null
helper_window="$(xdotool search --maxdepth 0 --name '' 2>/dev/null | head -n1)"
xdotool windowfocus "$helper_window" 2>/dev/null
sleep 0.5
inactive="$(measure 5)"
kill -0 "$pid" 2>/dev/null || { echo "pacing: the editor ended during the measurement" >&2; exit 1; }

verdict() { awk -v v="$1" -v t="$2" 'BEGIN { print (v <= t) ? "met" : "NOT MET" }'; }
printf '%-34s %8s %8s  %s\n' "figure" "value" "target" "result"
printf '%-34s %7s%% %7s%%  %s\n' "active, 60 Hz, panel on" "$active" "5" "$(verdict "$active" 5)"
printf '%-34s %7s%% %7s%%  %s\n' "active, every frame changes" "$changing" "5" "$(verdict "$changing" 5)"
printf '%-34s %7s%% %7s%%  %s\n' "inactive (focus elsewhere)" "$inactive" "0.5" "$(verdict "$inactive" 0.5)"
