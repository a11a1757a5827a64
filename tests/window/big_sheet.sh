#!/bin/bash
# A 2048 x 768 sheet in the real program under Xvfb, without --large: it
# opens (one line on stderr says it is larger than the screen) with the
# view on the box. Clicks on the overview (O) put the box centred on the
# place clicked, from whatever view the last click left, and F5 saves what
# `sprtool cut` gives there. F3 to a 128-byte PCX whose header claims
# 8192 x 8192 is refused on one line and the sheet stays. Each step waits
# for what the screen, stderr or a file shows.
set -u
SPRCUT="$1"
MAKE_DEMO="$2"
SPRTOOL="$3"
LOCATED_PICTURE="$4"
. "$(dirname "$0")/xvfb_lib.sh"
. "$(dirname "$0")/located_lib.sh"
require_tools Xvfb xdotool convert import

SCRATCH="$(mktemp -d)"
cd "$SCRATCH" || exit 1
"$LOCATED_PICTURE" 2048 768 0.pcx || fail "located_picture failed"
"$MAKE_DEMO" --resources . 2>/dev/null || fail "make_demo failed"
# A header of 8192 x 8192 (Xmax = Ymax = 8191) and nothing after it.
head -c 128 0.pcx | perl -0777 -pe 'substr($_, 8, 4) = pack("vv", 8191, 8191)' >1.PCX
# The overview shows 2048 x 768 as 640 x 240 from frame row 120, 3.2
# picture pixels a shown pixel: frame (160, 180) is picture (512, 192),
# frame (600, 130) is (1920, 32). The box, 320 x 240, centred there and
# kept inside the picture: (352, 72) and (1728, 0).
"$SPRTOOL" cut 0.pcx 352 72 320 240 first.spr >/dev/null || fail "sprtool cut failed"
"$SPRTOOL" cut 0.pcx 1728 0 320 240 second.spr >/dev/null || fail "sprtool cut failed"

overview_shown() {
    screenshot screen.png || return 1
    [ "$(frame_colour 320 60)" = "#000000" ] &&
        near "$(frame_colour 100 200)" "$(picture_colour $((100 * 2048 / 640)) $((80 * 768 / 240)))"
}
# O, a click at frame (x, y), O again; then the view must be at LEFT, TOP.
click_overview() {
    tap_until 10 o overview_shown || fail "the overview never showed the whole sheet"
    click_frame "$1" "$2"
    tap_until 10 o view_at "$3" "$4" || fail "after a click at ($1, $2) the view is not at ($3, $4)"
}

start_xvfb
"$SPRCUT" 2>stderr.txt &
EDITOR_PID=$!
wait_for_window "MAROVEL 16-Bit Image" >/dev/null || fail "no window took the focus"
wait_until 60 grep -q "^sprcut: 0.pcx is 2048 x 768, larger than the 640 x 480 screen" stderr.txt ||
    fail "no line says the sheet is larger than the screen (stderr: $(cat stderr.txt))"
# The box starts in the sheet's middle, (864, 264), the view on it.
wait_until 60 view_at 704 144 || fail "the sheet did not open with the view on the box in its middle"

# Each view puts the clicked place at the screen's centre as far as the
# sheet's edges let it: left 512 - 320, top 0; then left 2048 - 640, top 0.
click_overview 160 180 192 0
save_matches first.spr || fail "0.SPR after the first click is not sprtool cut 0.pcx 352 72 320 240"
click_overview 600 130 1408 0
save_matches second.spr || fail "0.SPR after the second click is not sprtool cut 0.pcx 1728 0 320 240"

tap_until 10 F3 grep -q "^sprcut: 1.PCX: picture not read: file is 128 bytes, too short for the 8192 x 8192" stderr.txt ||
    fail "the 128-byte 1.PCX was not refused on one line (stderr: $(cat stderr.txt))"
view_at 1408 0 || fail "the sheet did not stay on screen after 1.PCX was refused"

# Held until the program ends: a tap no frame saw would leave it running.
xdotool keydown Escape
wait_exit "$EDITOR_PID" 60
xdotool keyup Escape
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after Escape (stderr: $(cat stderr.txt))"
echo "PASS"
