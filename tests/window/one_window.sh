#!/bin/bash
# From the X server's side: the editor maps exactly one top-level window
# and keeps it; a window made for one way of drawing and then replaced by
# another would be mapped twice.
set -u
SPRCUT="$1"
MAKE_DEMO="$2"
FIRST_FRAME="$3"
. "$(dirname "$0")/xvfb_lib.sh"
require_tools Xvfb

SCRATCH="$(mktemp -d)"
cd "$SCRATCH" || exit 1
"$MAKE_DEMO" . >/dev/null || fail "make_demo failed"
start_xvfb
# The way to the screen is chosen and opened before the first frame is
# drawn, so a window made anew would be mapped before that frame shows.
result="$("$FIRST_FRAME" --settle 0 -- "$SPRCUT")" || fail "no frame was shown"
echo "$result"
[ "$(echo "$result" | awk '{ print $4 }')" = 1 ] || fail "windows mapped: $result"
echo "PASS"
