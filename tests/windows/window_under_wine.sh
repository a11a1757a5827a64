#!/bin/bash
# sprcut.exe under Wine and Xvfb in the demo folder, beside the Linux build
# in the same state: the panel shown (Shift + F8), the box moved to the picture's
# right edge (Ctrl + Right held: by its width each frame), F5. Each run waits for the window and
# for the saved file, never for a fixed time. The two screens must match
# pixel for pixel outside the panel's text, whose font may differ; there
# the Windows build must show ink in the panel's colour, and its Hangul
# labels must be glyphs (the program says on stderr when its font has
# none). 0.SPR must be byte for byte what the Linux sprtool cut writes.
# Then the editor double-clicked in a folder without pictures, and given
# a picture as its folder.
# Arguments: sprcut.exe, the Linux sprcut, make_demo, sprtool.
set -u
SPRCUT_EXE="$(realpath -m "$1")"
SPRCUT="$(realpath "$2")"
MAKE_DEMO="$(realpath "$3")"
SPRTOOL="$(realpath "$4")"
. "$(dirname "$0")/../window/xvfb_lib.sh"
. "$(dirname "$0")/wine_lib.sh"
require_tools Xvfb xdotool convert compare import
require_wine
[ -f "$SPRCUT_EXE" ] || { echo "SKIP: $SPRCUT_EXE is not built (script/build-windows builds it)"; exit 77; }

SCRATCH="$(mktemp -d)"
cd "$SCRATCH" || exit 1
make_wine_prefix "$SCRATCH/prefix" || fail "no Wine prefix"
for side in linux windows; do "$MAKE_DEMO" "$side" >/dev/null || fail "make_demo failed"; done
# The box starts over the middle half of the 640 x 480 picture; at the
# right edge it stands at (320, 120).
"$SPRTOOL" cut linux/0.pcx 320 120 320 240 expected.spr >/dev/null || fail "sprtool cut failed"

# The panel's text, frame (488, 14) to (640, 132), shown at twice its size
# 32 rows down: how many of its pixels are the raw form's red.
text_area="976,60 1279,295"
ink() {
    convert "$1" -crop 304x236+976+60 -fuzz 10% -fill black +opaque '#FF0000' -fill white -opaque '#FF0000' \
        -format '%[fx:round(w*h*mean)]' info:
}
panel_shown() {
    screenshot "$1" && [ "$(ink "$1")" -gt 0 ]
}

# run_editor SIDE COMMAND...: the editor in SIDE's demo folder on a fresh
# Xvfb; leaves its screen in SIDE.png.
run_editor() {
    local side="$1"
    shift
    start_xvfb 1280x1024
    (cd "$side" && exec "$@" 2>../"$side".err) &
    EDITOR_PID=$!
    # Without a window manager Wine leaves the focus with the pointer (which
    # starts in the middle of the screen, over the window); SDL takes it.
    if [ "$side" = linux ]; then
        wait_for_window "MAROVEL 16-Bit Image" >/dev/null || fail "$side: no window took the focus"
    else
        wait_until 180 xdotool search --onlyvisible --name "MAROVEL 16-Bit Image" >/dev/null ||
            fail "$side: no window ($(cat "$side.err"))"
    fi
    # With Shift held, F8 counts once a press, however short.
    xdotool keydown Shift_L
    xdotool key F8
    wait_until 60 panel_shown "$side.png" || fail "$side: the panel never showed"
    xdotool keyup Shift_L
    xdotool keydown Control_L Right F5
    wait_until 60 cmp -s "$side/0.SPR" expected.spr ||
        fail "$side: 0.SPR is not sprtool cut 0.pcx 320 120 320 240 ($(cat "$side.err"))"
    xdotool keyup F5 Right Control_L
    # The frame that saved is the one shown; a second look makes sure the
    # screen has caught up with it.
    screenshot "$side.png"
    sleep 0.2
    screenshot "$side.png"
    xdotool key Escape
    wait_exit "$EDITOR_PID" 60
    [ "$EXIT_CODE" = 0 ] || fail "$side: exit code $EXIT_CODE after Escape ($(cat "$side.err"))"
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
}
run_editor linux "$SPRCUT"
run_editor windows "$WINE64" "$SPRCUT_EXE"

# Everything but the panel's text must be equal.
for side in linux windows; do convert "$side.png" -fill black -draw "rectangle $text_area" "$side-rest.png"; done
differing="$(compare -metric AE linux-rest.png windows-rest.png null: 2>&1)"
[ "$differing" = 0 ] || fail "$differing pixels differ outside the panel's text"
linux_ink="$(ink linux.png)"
windows_ink="$(ink windows.png)"
awk -v l="$linux_ink" -v w="$windows_ink" 'BEGIN { exit !(w > l / 2 && w < l * 2) }' ||
    fail "the panel's text holds $windows_ink pixels of red ink under Wine, $linux_ink on Linux"
grep -q "no glyphs\|no font\|no installed font" windows.err && fail "the Windows build's font: $(cat windows.err)"
cmp windows/0.SPR expected.spr || fail "0.SPR differs"

# Double-clicked in a folder without pictures (started as Explorer starts
# it: no console, no standard streams), the editor says in a message box
# why its screen is black; OK gives the keys back and Escape leaves. With
# stderr sent to a file the line says it there, and no box is in the way.
box="sprcut: no picture to show"
"$(dirname "$WINE64")/wineserver" -w 2>/dev/null
start_xvfb 1280x1024
mkdir "빈 폴더"
(cd "빈 폴더" && exec "$WINE64" cmd /c start /wait /unix "$SPRCUT_EXE") &
EDITOR_PID=$!
wait_until 180 xdotool search --onlyvisible --name "$box" >/dev/null || fail "double-clicked: no message box"
xdotool search --onlyvisible --name "$box" windowfocus --sync key Return
wait_until 60 sh -c "! xdotool search --onlyvisible --name '$box' >/dev/null" || fail "the box stays after OK"
xdotool key Escape
wait_exit "$EDITOR_PID" 60
[ "$EXIT_CODE" = 0 ] || fail "double-clicked: exit code $EXIT_CODE after OK and Escape"
(cd "빈 폴더" && exec "$WINE64" "$SPRCUT_EXE" 2>../empty.err) &
EDITOR_PID=$!
wait_until 180 grep -q "no picture shown: .*빈 폴더 has no readable 0.pcx" empty.err ||
    fail "started with stderr in a file: $(cat empty.err)"
wait_until 60 xdotool search --onlyvisible --name "MAROVEL 16-Bit Image" >/dev/null || fail "no window"
xdotool key Escape
wait_exit "$EDITOR_PID" 60
[ "$EXIT_CODE" = 0 ] || fail "with stderr in a file: exit code $EXIT_CODE after Escape (a box in the way?)"
# A picture dropped on it (its path the argument) is no folder to work in,
# and an option it does not know (a shortcut's) no command line: a box
# says so before any window, and OK ends it with exit code 1 or 2.
refused="sprcut: cannot start"
for start in 'windows\0.pcx|1|a picture dropped on it' '--bogus|2|an unknown option'; do
    argument="${start%%|*}" rest="${start#*|}"
    code="${rest%%|*}" what="${rest#*|}"
    "$WINE64" cmd /c start /wait /unix "$SPRCUT_EXE" "$argument" &
    EDITOR_PID=$!
    wait_until 180 xdotool search --onlyvisible --name "$refused" >/dev/null || fail "$what: no box"
    xdotool search --onlyvisible --name "$refused" windowfocus --sync key Return
    wait_exit "$EDITOR_PID" 60
    [ "$EXIT_CODE" = "$code" ] || fail "$what: exit code $EXIT_CODE after OK"
done
echo "PASS"
