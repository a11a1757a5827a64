#!/bin/bash
# The editor's peak resident size under Xvfb: on the demo folder as it
# starts without options, and with sprcut --large on two 8192 x 8192
# pictures (F3 from one to the other, so both are held while the second
# is read). Needs a build (script/build), Xvfb, xdotool and /usr/bin/time.
set -u
cd "$(dirname "$0")/.."
root="$PWD"
. tests/window/xvfb_lib.sh
require_tools Xvfb xdotool /usr/bin/time
SCRATCH="$(mktemp -d)"
build/make_demo "$SCRATCH/demo" >/dev/null
mkdir "$SCRATCH/large"
build/tests/located_picture 8192 8192 "$SCRATCH/large/0.pcx"
build/tests/located_picture 8192 8191 "$SCRATCH/large/1.PCX"
build/make_demo --resources "$SCRATCH/large" 2>/dev/null
start_xvfb 640x480

# resident FOLDER [OPTION]: the editor's resident size in KiB once it shows
# the second picture (F3), then its peak over the whole run.
resident() {
    local folder="$1" editor now
    shift
    (cd "$folder" && exec /usr/bin/time -f %M -o "$SCRATCH/rss" "$root/build/sprcut" "$@" 2>/dev/null) &
    EDITOR_PID=$!
    wait_for_window "MAROVEL 16-Bit Image" >/dev/null || fail "no window"
    hold_key 0.5 F3
    sleep 0.5
    editor="$(pgrep -P "$EDITOR_PID" sprcut)"
    now="$(awk '/^VmRSS/ { print $2 }' "/proc/$editor/status")"
    hold_key 0.1 Escape
    wait "$EDITOR_PID"
    echo "$now $(cat "$SCRATCH/rss")"
}
read -r demo demo_peak < <(resident "$SCRATCH/demo")
read -r large large_peak < <(resident "$SCRATCH/large" --large)
pixels=$((8192 * 8192 * 2 / 1024))
goal=$((2 * pixels + demo))
echo "resident with a picture shown: demo folder $((demo / 1024)) MiB, 8192 x 8192 $((large / 1024)) MiB"
echo "peak (two 8192 x 8192 pictures held while F3 reads the second, its file in pieces): $((large_peak / 1024)) MiB" \
    "(demo folder $((demo_peak / 1024)) MiB)"
echo "goal: 2 x $((pixels / 1024)) MiB of 16-bit pixels + $((demo / 1024)) MiB = $((goal / 1024)) MiB:" \
    "resident $([ "$large" -le "$goal" ] && echo met || echo NOT met)," \
    "peak $([ "$large_peak" -le "$goal" ] && echo met || echo NOT met)"
