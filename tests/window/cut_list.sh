#!/bin/bash
# The editor's record of the work in the real program under Xvfb, with
# --cut-list and --watch: F5 records the box in cutlist.json (and recut
# --check finds the sprite up to date), N types a name, P and Shift + Right
# move the pivot, another program replaces the picture (renamed over it,
# then written in place) and the editor reads it again keeping the box, U
# puts back what the last F5 replaced, A plays the box's row of cells in
# the corner, and Escape quits while it plays. Every step waits for what
# it did: the file, the line on stderr, the pixel on the screen.
set -u
SPRCUT="$1"
MAKE_DEMO="$2"
SPRTOOL="$3"
. "$(dirname "$0")/xvfb_lib.sh"
require_tools Xvfb xdotool convert import

SCRATCH="$(mktemp -d)"
cd "$SCRATCH" || exit 1
"$MAKE_DEMO" . >/dev/null || fail "make_demo failed"
# Shown at twice its size, 32 rows down on 1280 x 1024.
frame_colour() { screenshot screen.png && colour_in screen.png "$((2 * $1))" "$((32 + 2 * $2))"; }
# Within 8 of each channel: the paths to the screen widen 16-bit pixels
# differently (#CECB7B or #C8C878 for the same pixel).
frame_shows() {
    local got want i
    got="$(frame_colour "$1" "$2")" want="$3"
    [ -n "$got" ] || return 1
    for i in 1 3 5; do
        local a=$((16#${got:$i:2})) b=$((16#${want:$i:2}))
        [ $((a > b ? a - b : b - a)) -le 8 ] || return 1
    done
}
said() { grep -c -- "$1" stderr.txt 2>/dev/null; }
said_times() { [ "$(said "$1")" -ge "$2" ]; }
# F5 held until the sprite holds the bytes wanted.
save_until() {
    xdotool keydown F5
    wait_until 60 cmp -s 0.SPR "$1" || fail "$2 ($(stat -c %s 0.SPR 2>/dev/null) bytes)"
    xdotool keyup F5
}

start_xvfb
"$SPRCUT" --cut-list --watch 2>stderr.txt &
EDITOR_PID=$!
wait_for_window "MAROVEL 16-Bit Image" >/dev/null || fail "no window took the focus"

# 0.pcx is 640 x 480: the box 320 x 240 at (160, 120).
"$SPRTOOL" cut 0.pcx 160 120 320 240 first.spr >/dev/null || fail "sprtool cut failed"
save_until first.spr "F5 did not save the box"
wait_until 60 grep -q '"sprite": "0.SPR"' cutlist.json || fail "F5 did not record 0.SPR in cutlist.json"
"$SPRTOOL" recut cutlist.json --check >check.txt || fail "recut finds F5's sprite out of date: $(cat check.txt)"

# N: the name field's edge shows before the letters go to it.
xdotool key n
wait_until 60 frame_shows 5 436 "#C8C878" || fail "N showed no name field"
xdotool key h e r o Return
wait_until 60 grep -q '"hero": {' cutlist.json || fail "the name was not kept: $(cat stderr.txt)"

# P: the cross, cyan while placing, on the box's middle (its vertical arm
# starts a pixel above the pivot's own); Shift held over three Right.
xdotool key p
wait_until 60 frame_shows 320 239 "#00FFFF" || fail "P showed no cross on the box's middle"
xdotool keydown shift key Right Right Right
wait_until 60 frame_shows 323 239 "#00FFFF" || fail "Shift + Right did not move the pivot three pixels"
xdotool keyup shift key Return
wait_until 60 grep -q '"pivot": {"x": 163, "y": 120}' cutlist.json ||
    fail "the pivot was not kept: $(grep -o '"pivot": {"x": [0-9-]*, "y": [0-9-]*}' cutlist.json) $(tail -n 2 stderr.txt)"

# Another program saves the picture by renaming a new file over it: 800 x
# 360, the box keeps its place in the picture.
cp 1.PCX new.tmp && mv new.tmp 0.pcx
wait_until 60 said_times "0.pcx changed on disk: read again" 1 || fail "the replaced picture was not read again"
"$SPRTOOL" cut 0.pcx 160 120 320 240 second.spr >/dev/null || fail "sprtool cut failed"
save_until second.spr "F5 after the reload did not save the same box of the new picture"
"$SPRTOOL" recut cutlist.json --check >check.txt || fail "recut finds the sprite out of date: $(cat check.txt)"
grep -q '"hero": {' cutlist.json || fail "the new record lost its name"

# U: the bytes from before the last F5.
xdotool key u
wait_until 60 cmp -s 0.SPR first.spr || fail "U did not put back 0.SPR"
wait_until 60 said_times "undone: 0.SPR" 1 || fail "U said nothing"

# A: the row holds two cells of 320 x 240 (x 160 and 480 of 800); the
# corner below the box shows them in turn.
xdotool key a
corner() { screenshot screen.png && convert screen.png -crop 640x480+636+510 +repage -depth 8 rgb:- | md5sum; }
shown="$(corner)"
changed() { [ "$(corner)" != "$shown" ]; }
wait_until 60 changed || fail "A played nothing in the corner"
shown="$(corner)"
wait_until 60 changed || fail "the corner's frame did not change"
shown="$(corner)"
wait_until 60 changed || fail "the corner's frame did not change again"

# Written in place, 160 x 120: the box shrinks into it.
cat 2.PCX >0.pcx
wait_until 60 said_times "0.pcx changed on disk: read again" 2 || fail "the picture written in place was not read again"
"$SPRTOOL" cut 0.pcx 0 0 160 120 third.spr >/dev/null || fail "sprtool cut failed"
save_until third.spr "F5 did not save the box of the picture written in place"

# Held until the program ends: a tap no frame saw would leave it running.
xdotool keydown Escape
wait_exit "$EDITOR_PID" 60
xdotool keyup Escape
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after Escape while the preview played (stderr: $(cat stderr.txt))"
echo "PASS"
