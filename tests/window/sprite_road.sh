#!/bin/bash
# The road of a sprite in the real program under Xvfb: keys held with
# xdotool grow the box over a whole small picture, F5 saves it in raw form,
# F9 and a long F1 switch to run form and sprite 100, F5 saves again, F6
# reads it back. Both files are checked byte for byte against the sprite
# worked out here from how the picture was drawn, and a screenshot must show
# the loaded sprite at the bottom right.
set -u
SPRCUT="$1"
MAKE_DEMO="$2"
. "$(dirname "$0")/xvfb_lib.sh"
require_tools Xvfb xdotool convert import

SCRATCH="$(mktemp -d)"
cd "$SCRATCH" || exit 1
"$MAKE_DEMO" . >/dev/null || fail "make_demo failed"
rm -f ./*.PCX 0.pcx

# 40 x 30: red, a blue block at the top left (0..19, 0..14) and a black
# (transparent) block at (25..34, 18..25).
convert -size 40x30 xc:'#FF0000' +antialias -fill '#0000FF' -draw 'rectangle 0,0 19,14' \
    -fill black -draw 'rectangle 25,18 34,25' -type TrueColor PCX:0.pcx || fail "convert failed"

RED=00f8 BLUE=1f00 BLACK=0000
repeat() { local out="" i; for ((i = 0; i < $2; i++)); do out+="$1"; done; printf '%s' "$out"; }
pixel_row() {  # row y as little-endian hex words
    local y=$1
    if [ "$y" -le 14 ]; then repeat $BLUE 20; repeat $RED 20
    elif [ "$y" -ge 18 ] && [ "$y" -le 25 ]; then repeat $RED 25; repeat $BLACK 10; repeat $RED 5
    else repeat $RED 40; fi
}
run_row() {
    local y=$1
    if [ "$y" -ge 18 ] && [ "$y" -le 25 ]; then printf '1900'; repeat $RED 25; printf '00000a00'; printf '0500'; repeat $RED 5
    else printf '2800'; pixel_row "$y"; fi
}
hex_to_file() { printf "$(sed 's/\(..\)/\\x\1/g')" >"$1"; }
{ printf '28001e00'; for y in $(seq 0 29); do pixel_row "$y"; done; } | hex_to_file expected_raw
{ printf '0128001e00'; for y in $(seq 0 29); do run_row "$y"; done; } | hex_to_file expected_run

start_xvfb
"$SPRCUT" 2>stderr.txt &
pid=$!
wait_for_window "MAROVEL 16-Bit Image" >/dev/null || fail "no window"
sleep 0.5
hold_key 1.5 Left Up Next End     # the box reaches the top-left corner and the picture's size
hold_key 0.2 F5                   # raw form to 0.SPR
hold_key 0.05 F9                  # one frame: run form
hold_key 2.5 F1                   # sprite number up to its cap, 100
hold_key 0.2 F5                   # run form to 100.SPR
hold_key 0.2 F6                   # read 100.SPR back
sleep 0.3
import -window root screen.png || fail "no screenshot"

xdotool keydown Escape; sleep 0.1; xdotool keyup Escape
wait_exit "$pid" 3
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after Escape (stderr: $(cat stderr.txt))"

cmp 0.SPR expected_raw || fail "0.SPR differs from the raw sprite of the picture"
cmp 100.SPR expected_run || fail "100.SPR differs from the run-form sprite of the picture"

# The 640 x 480 frame is shown at twice its size, 32 rows down on 1280 x 1024.
# The loaded sprite's pixels (x, y) land on frame (599 + x, 449 + y).
colour_at() { convert screen.png -crop "1x1+$((2 * $1))+$((32 + 2 * $2))" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}'; }
[ "$(colour_at 638 478)" = "#FF0000" ] || fail "bottom-right sprite pixel is $(colour_at 638 478), not red"
[ "$(colour_at 599 449)" = "#0000FF" ] || fail "top-left sprite pixel is $(colour_at 599 449), not blue"
[ "$(colour_at 624 467)" = "#000000" ] || fail "transparent sprite pixel is $(colour_at 624 467), not black"
echo "PASS"
