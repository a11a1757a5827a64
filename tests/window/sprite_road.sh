#!/bin/bash
# The road of a sprite in the real program under Xvfb: keys held with
# xdotool grow the box over a whole small picture, F5 saves it in raw form,
# F9 switches to run form, F5 saves again, F6 reads it
# back. Every key is held until the screen or a file shows what it did. Both
# files are checked byte for byte against the sprite worked out here from
# how the picture was drawn, and a screenshot must show the loaded sprite at
# the bottom right.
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

# Where the frame lies on the screen: shown at twice its size, 32 rows down
# on 1280 x 1024. The 40 x 30 picture is centred at frame (300, 225).
frame_colour() { colour_in screen.png "$((2 * $1))" "$((32 + 2 * $2))"; }
fresh_screen() { screenshot screen.png || fail "no screenshot"; }

# The outline is one pixel wide, so its four corners in the box's colour
# place the box exactly: over the whole picture (which must be on the
# screen: the window can be ready before its first frame shows).
box_covers_picture() {
    fresh_screen
    local outline
    outline="$(frame_colour 300 225)"
    [ "$(frame_colour 338 253)" = "#FF0000" ] &&
        [ "$outline" != "#FF0000" ] && [ "$outline" != "#0000FF" ] && [ "$outline" != "#000000" ] &&
        [ "$(frame_colour 340 225)" = "$outline" ] && [ "$(frame_colour 300 255)" = "$outline" ] &&
        [ "$(frame_colour 340 254)" = "$outline" ]
}
same_file() { cmp -s "$1" "$2"; }

start_xvfb
"$SPRCUT" 2>stderr.txt &
pid=$!
wait_for_window "MAROVEL 16-Bit Image" >/dev/null || fail "no window took the focus"

xdotool keydown Left Up Next End     # the box to the top-left corner, as large as the picture
wait_until 60 box_covers_picture || fail "the box never covered the picture"
xdotool keyup Left Up Next End
xdotool keydown F5                   # raw form to 0.SPR
wait_until 60 same_file 0.SPR expected_raw || fail "0.SPR differs from the raw sprite of the picture"
xdotool keyup F5
mv 0.SPR raw.SPR                     # kept for the last check; the run form goes to 0.SPR

# Run form: each frame that finds F9 down switches the form and then pauses
# 100 ms, and keys let go meanwhile are taken before the next frame. So a
# tap of 30 ms switches once, or not at all when no frame saw it. Tap until
# the sprite that F5 writes is in run form: what F5 writes shows the form
# that F9 left.
for attempt in 1 2 3 4 5 6 7 8 9 10; do
    xdotool keydown F9; sleep 0.03; xdotool keyup F9
    rm -f 0.SPR
    xdotool keydown F5
    # Saves replace the file whole, so once it is there it is one sprite.
    wait_until 60 test -s 0.SPR || fail "F5 never wrote 0.SPR"
    xdotool keyup F5
    same_file 0.SPR expected_run && break
    same_file 0.SPR expected_raw || fail "0.SPR is neither form of the picture's sprite ($(stat -c %s 0.SPR) bytes)"
done
same_file 0.SPR expected_run || fail "0.SPR differs from the run-form sprite of the picture"

xdotool keydown F6                   # read 0.SPR back: it shows at the bottom right
# The loaded sprite's pixels (x, y) land on frame (599 + x, 449 + y).
sprite_shown() { fresh_screen; [ "$(frame_colour 638 478)" = "#FF0000" ]; }
wait_until 60 sprite_shown || fail "bottom-right sprite pixel is $(frame_colour 638 478), not red"
xdotool keyup F6

xdotool keydown Escape; xdotool keyup Escape
wait_exit "$pid" 60
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after Escape (stderr: $(cat stderr.txt))"

cmp raw.SPR expected_raw || fail "the raw save differs from the raw sprite of the picture"
cmp 0.SPR expected_run || fail "0.SPR differs from the run-form sprite of the picture"
[ "$(frame_colour 638 478)" = "#FF0000" ] || fail "bottom-right sprite pixel is $(frame_colour 638 478), not red"
[ "$(frame_colour 599 449)" = "#0000FF" ] || fail "top-left sprite pixel is $(frame_colour 599 449), not blue"
[ "$(frame_colour 624 467)" = "#000000" ] || fail "transparent sprite pixel is $(frame_colour 624 467), not black"
echo "PASS"
