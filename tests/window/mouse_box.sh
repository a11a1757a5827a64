#!/bin/bash
# The mouse in the real program under Xvfb: a left-button drag draws a box
# on the 640 x 480 demo picture, F5 saves it, and the file must be byte for
# byte what `sprtool cut` gives for the same box. The frame is shown at
# twice its size, 32 rows down on 1280 x 1024, so the pointer's screen
# position is mapped back to frame pixels by the program.
set -u
SPRCUT="$1"
MAKE_DEMO="$2"
SPRTOOL="$3"
. "$(dirname "$0")/xvfb_lib.sh"
require_tools Xvfb xdotool

SCRATCH="$(mktemp -d)"
cd "$SCRATCH" || exit 1
"$MAKE_DEMO" . >/dev/null || fail "make_demo failed"
# The drag runs from frame pixel (100, 150) to (200, 250): a 101 x 101 box.
"$SPRTOOL" cut 0.pcx 100 150 101 101 expected.spr >/dev/null || fail "sprtool cut failed"
screen_x() { echo $((2 * $1)); }
screen_y() { echo $((32 + 2 * $1)); }

start_xvfb
"$SPRCUT" 2>stderr.txt &
EDITOR_PID=$!
wait_for_window "MAROVEL 16-Bit Image" >/dev/null || fail "no window took the focus"

xdotool mousemove "$(screen_x 100)" "$(screen_y 150)" mousedown 1
xdotool mousemove "$(screen_x 150)" "$(screen_y 200)"
xdotool mousemove "$(screen_x 200)" "$(screen_y 250)" mouseup 1
# The mouse's messages come before F5's, so a frame that saves has the box.
xdotool keydown F5
wait_until 60 cmp -s 0.SPR expected.spr || fail "0.SPR is not the dragged box ($(stat -c %s 0.SPR 2>/dev/null) bytes)"
xdotool keyup F5

# Held until the program ends: a tap no frame saw would leave it running.
xdotool keydown Escape
wait_exit "$EDITOR_PID" 60
xdotool keyup Escape
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after Escape (stderr: $(cat stderr.txt))"
cmp 0.SPR expected.spr || fail "0.SPR differs from the dragged box"
echo "PASS"
