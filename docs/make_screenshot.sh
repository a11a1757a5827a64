#!/bin/bash
# Makes docs/screenshot.png: the editor on the demo folder under Xvfb, with
# the info panel on, a box cut and read back, as a user sees it; then
# docs/zoom.png, a box dragged out with the mouse and magnified (Z), and
# docs/help_card.png, the help card (H).
# Needs a build (script/build) and Xvfb, xdotool and ImageMagick.
set -eu
cd "$(dirname "$0")/.."
root="$PWD"
. tests/window/xvfb_lib.sh
require_tools Xvfb xdotool import
SCRATCH="$(mktemp -d)"
build/make_demo "$SCRATCH" >/dev/null
start_xvfb 640x480
(cd "$SCRATCH" && exec "$root/build/sprcut") &
EDITOR_PID=$!
wait_for_window "MAROVEL 16-Bit Image" >/dev/null
sleep 0.5
hold_key 3.1 Delete    # the box about 130 pixels wide
hold_key 1.8 Home      # and as high
hold_key 0.9 Down      # over the ring at the middle left
hold_key 0.05 F5       # save it
hold_key 0.05 F6       # read it back: it shows at the bottom right
hold_key 0.05 F8       # the info panel
sleep 0.3
import -window root docs/screenshot.png
hold_key 0.05 F8       # the panel off again
xdotool mousemove 40 200 mousedown 1 mousemove 60 210 mousemove 80 230 mouseup 1
sleep 0.2
xdotool key z
sleep 0.3
import -window root docs/zoom.png
xdotool key z h
sleep 0.3
import -window root docs/help_card.png
hold_key 0.1 Escape
wait "$EDITOR_PID"
echo "wrote docs/screenshot.png, docs/zoom.png and docs/help_card.png"
