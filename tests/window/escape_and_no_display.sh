#!/bin/bash
# The real program under Xvfb: a window of its caption covering the screen,
# ended by Escape with exit code 0; and with no display at all, exit code 1
# with the reason on stderr.
set -u
SPRCUT="$1"
. "$(dirname "$0")/xvfb_lib.sh"
require_tools Xvfb xdotool

SCRATCH="$(mktemp -d)"
cd "$SCRATCH" || exit 1

# No display at all.
env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR "$SPRCUT" 2>stderr.txt
code=$?
[ "$code" -eq 1 ] || fail "without a display the exit code is $code, not 1"
grep -q "sprcut: cannot create the window" stderr.txt || fail "no reason on stderr: $(cat stderr.txt)"
[ "$(wc -l <stderr.txt)" -eq 1 ] || fail "stderr holds more than sprcut's own line: $(cat stderr.txt)"

start_xvfb
"$SPRCUT" 2>stderr.txt &
pid=$!
window="$(wait_for_window "MAROVEL 16-Bit Image")" || fail "no window named MAROVEL 16-Bit Image took the focus"
geometry="$(xdotool getwindowgeometry "$window")"
echo "$geometry" | grep -q "Position: 0,0" || fail "window not at 0,0: $geometry"
echo "$geometry" | grep -q "Geometry: 1280x1024" || fail "window does not cover the screen: $geometry"
xdotool keydown Escape
xdotool keyup Escape
wait_exit "$pid" 60
[ "$EXIT_CODE" = 0 ] || fail "after Escape: $EXIT_CODE (stderr: $(cat stderr.txt))"
echo "PASS"
