#!/bin/bash
# A 4096 x 4096 picture in the real program under Xvfb (sprcut --large):
# Ctrl + arrows take the box to the picture's far corner and the view
# follows; F5 saves what `sprtool cut` gives for that rectangle. The wheel
# (Shift across) brings view and box back; F5 again. O shows the whole
# picture. Each step waits for what the screen or a file shows.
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
"$LOCATED_PICTURE" 4096 4096 0.pcx || fail "located_picture failed"
"$MAKE_DEMO" --resources . 2>/dev/null || fail "make_demo failed"
# The box starts 320 x 240 in the picture's middle; Ctrl + arrows move it
# by its size up to the far corner.
"$SPRTOOL" cut 0.pcx 3776 3856 320 240 corner.spr >/dev/null || fail "sprtool cut failed"
# The wheel moves view and box together until the view reaches the top
# left; the box keeps its place on the screen, (320, 240).
"$SPRTOOL" cut 0.pcx 320 240 320 240 wheeled.spr >/dev/null || fail "sprtool cut failed"

start_xvfb
"$SPRCUT" --large 2>stderr.txt &
EDITOR_PID=$!
wait_for_window "MAROVEL 16-Bit Image" >/dev/null || fail "no window took the focus"

xdotool keydown Control_L Right Down
wait_until 120 view_at $((4096 - 640)) $((4096 - 480)) || fail "the view never reached the far corner"
xdotool keyup Right Down Control_L
cp screen.png corner.png
save_matches corner.spr || fail "0.SPR at the far corner is not sprtool cut 0.pcx 3776 3856 320 240"

# Two wheels of notches, up and (with Shift) left; more than enough.
xdotool click --repeat 64 --delay 5 4
xdotool keydown Shift_L; xdotool click --repeat 64 --delay 5 4; xdotool keyup Shift_L
wait_until 60 view_at 0 0 || fail "the wheel never brought the view to the top left"
save_matches wheeled.spr || fail "0.SPR after the wheel is not sprtool cut 0.pcx 320 240 320 240"

# The overview: 4096 x 4096 shown 480 x 480 from frame column 80, each
# shown pixel the picture pixel under its top-left corner.
overview_shown() {
    screenshot screen.png || return 1
    near "$(frame_colour 180 50)" "$(picture_colour $((100 * 4096 / 480)) $((50 * 4096 / 480)))" &&
        near "$(frame_colour 559 479)" "$(picture_colour $((479 * 4096 / 480)) $((479 * 4096 / 480)))" &&
        [ "$(frame_colour 79 200)" = "#000000" ]
}
tap_until 10 o overview_shown || fail "the overview never showed the whole picture"
tap_until 10 o view_at 0 0 || fail "O did not return to the view"

# Held until the program ends: a tap no frame saw would leave it running.
xdotool keydown Escape
wait_exit "$EDITOR_PID" 60
xdotool keyup Escape
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after Escape (stderr: $(cat stderr.txt))"
echo "PASS"
