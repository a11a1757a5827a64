#!/bin/bash
# Makes docs/screenshot.png: the editor on the demo folder under Xvfb, with
# the info panel on, a box cut and read back, as a user sees it; then
# docs/zoom.png, a box dragged out with the mouse and magnified (Z), and
# docs/help_card.png, the help card (H); then docs/overview.png, a sheet of
# 2560 x 1920 in sprcut --large with the overview (O) on.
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

# A sheet of the demo's pictures, four by four of 640 x 480 each.
sheet="$SCRATCH/sheet"
mkdir "$sheet"
cp "$SCRATCH/init_spr.spr" "$SCRATCH/menu.spr" "$sheet/"
(cd "$SCRATCH" && for p in 0.pcx 1.PCX 2.PCX 3.PCX; do convert "$p" -resize 640x480! -type TrueColor "PCX:$p.640"; done)
montage "$SCRATCH"/{0.pcx,3.PCX,1.PCX,2.PCX}.640 "$SCRATCH"/{1.PCX,0.pcx,2.PCX,3.PCX}.640 \
    "$SCRATCH"/{2.PCX,1.PCX,3.PCX,0.pcx}.640 "$SCRATCH"/{3.PCX,2.PCX,0.pcx,1.PCX}.640 \
    -tile 4x4 -geometry +0+0 -type TrueColor "PCX:$sheet/0.pcx"
(cd "$sheet" && exec "$root/build/sprcut" --large) &
EDITOR_PID=$!
wait_for_window "MAROVEL 16-Bit Image" >/dev/null
sleep 0.5
hold_key 0.6 Control_L Right   # the box along the sheet, the view with it
hold_key 0.3 Control_L Down
xdotool key o
sleep 0.3
import -window root docs/overview.png
hold_key 0.1 Escape
wait "$EDITOR_PID"
echo "wrote docs/screenshot.png, docs/zoom.png, docs/help_card.png and docs/overview.png"
