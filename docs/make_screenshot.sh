#!/bin/bash
# Makes docs/screenshot.png: the editor on the demo folder under Xvfb, with
# the info panel on, a box cut and read back, as a user sees it.
# Needs a build (script/build) and Xvfb, xdotool and ImageMagick.
set -eu
cd "$(dirname "$0")/.."
root="$PWD"
folder="$(mktemp -d)"
build/make_demo "$folder" >/dev/null
fd_file="$(mktemp)"
Xvfb -displayfd 1 -screen 0 640x480x24 -nolisten tcp >"$fd_file" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$folder" "$fd_file"' EXIT
for _ in $(seq 1 100); do [ -s "$fd_file" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$fd_file")"
(cd "$folder" && exec "$root/build/sprcut") &
pid=$!
for _ in $(seq 1 100); do xdotool search --name "MAROVEL 16-Bit Image" >/dev/null 2>&1 && break; sleep 0.05; done
sleep 0.5
key() { xdotool keydown "$@"; sleep "${HOLD:-0.05}"; xdotool keyup "$@"; sleep 0.2; }
HOLD=3.1 key Delete           # the box about 130 pixels wide
HOLD=1.8 key Home             # and as high
HOLD=0.9 key Down             # over the ball at the middle left
key F5                        # save it
key F6                        # read it back: it shows at the bottom right
key F8                        # the info panel
sleep 0.3
import -window root docs/screenshot.png
xdotool keydown Escape; sleep 0.1; xdotool keyup Escape
wait "$pid"
echo "wrote docs/screenshot.png"
