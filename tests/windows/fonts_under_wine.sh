#!/bin/bash
# sprcut.exe under Wine and Xvfb with no font that has Hangul (fontconfig,
# which gives Wine its font folders, names only DejaVu's and Liberation's):
# with the panel shown, one line on stderr says that its Korean labels
# show as boxes and names what to install, nothing else is said, and the
# panel's text stays inside the panel.
# Arguments: sprcut.exe, make_demo.
set -u
SPRCUT_EXE="$(realpath -m "$1")"
MAKE_DEMO="$(realpath "$2")"
. "$(dirname "$0")/../window/xvfb_lib.sh"
. "$(dirname "$0")/wine_lib.sh"
require_tools Xvfb xdotool convert import
require_wine
[ -f "$SPRCUT_EXE" ] || { echo "SKIP: $SPRCUT_EXE is not built (script/build-windows builds it)"; exit 77; }
for folder in /usr/share/fonts/truetype/dejavu /usr/share/fonts/truetype/liberation; do
    [ -d "$folder" ] || { echo "SKIP: $folder is missing"; exit 77; }
done

SCRATCH="$(mktemp -d)"
cd "$SCRATCH" || exit 1
cat >fonts.conf <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <dir>/usr/share/fonts/truetype/liberation</dir>
  <cachedir>$SCRATCH/font-cache</cachedir>
</fontconfig>
CONF
export FONTCONFIG_FILE="$SCRATCH/fonts.conf"
make_wine_prefix "$SCRATCH/prefix" || fail "no Wine prefix"
"$MAKE_DEMO" demo >/dev/null || fail "make_demo failed"
start_xvfb 1280x1024
(cd demo && exec "$WINE64" "$SPRCUT_EXE" 2>../sprcut.err) &
EDITOR_PID=$!
wait_until 180 xdotool search --onlyvisible --name "MAROVEL 16-Bit Image" >/dev/null ||
    fail "no window ($(cat sprcut.err))"
# The panel's text, frame (488, 14) to (640, 132), is shown at twice its
# size 32 rows down; its ink is the raw form's red.
red_in() {
    convert screen.png -crop "$1" -fuzz 10% -fill black +opaque '#FF0000' -fill white -opaque '#FF0000' \
        -format '%[fx:round(w*h*mean)]' info:
}
panel_shown() { screenshot screen.png && [ "$(red_in 304x236+976+60)" -gt 0 ]; }
xdotool keydown Shift_L
xdotool key F8
wait_until 60 panel_shown || fail "the panel never showed ($(cat sprcut.err))"
xdotool keyup Shift_L
# Just below the panel (frame rows 132 to 150) no text may land.
below="$(red_in 304x36+976+296)"
xdotool key Escape
wait_exit "$EDITOR_PID" 60
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after Escape ($(cat sprcut.err))"
[ "$below" = 0 ] || fail "$below pixels of the panel's text below the panel"
[ "$(wc -l <sprcut.err)" = 1 ] || fail "stderr says, in other than one line: $(cat sprcut.err)"
grep -q "Korean labels.*boxes.*install" sprcut.err || fail "stderr says: $(cat sprcut.err)"
echo "PASS: $(cat sprcut.err)"
