#!/bin/bash
# The editor's peak resident size under Xvfb: on the demo folder as it
# starts without options, and with sprcut --large on two 8192 x 8192
# pictures (F3 from one to the other, so both are held while the second
# is read); and after F3 to pictures that are refused, a 128-byte PCX whose
# header says 8192 x 8192 and an 8192 x 8192 PCX cut short, which should
# leave the editor as small as before. Needs a build (script/build, or the
# folder in BUILD), Xvfb, xdotool and /usr/bin/time.
set -u
cd "$(dirname "$0")/.."
build="$(cd "${BUILD:-build}" && pwd)" || exit 1
. tests/window/xvfb_lib.sh
require_tools Xvfb xdotool /usr/bin/time
SCRATCH="$(mktemp -d)"
"$build/make_demo" "$SCRATCH/demo" >/dev/null
mkdir "$SCRATCH/large" "$SCRATCH/bogus" "$SCRATCH/short"
"$build/tests/located_picture" 8192 8192 "$SCRATCH/large/0.pcx"
"$build/tests/located_picture" 8192 8191 "$SCRATCH/large/1.PCX"
"$build/make_demo" --resources "$SCRATCH/large" 2>/dev/null
for refused in bogus short; do
    cp "$SCRATCH/demo/"{0.pcx,init_spr.spr,menu.spr} "$SCRATCH/$refused/"
done
head -c 128 "$SCRATCH/large/0.pcx" >"$SCRATCH/bogus/1.PCX"
head -c 80000000 "$SCRATCH/large/0.pcx" >"$SCRATCH/short/1.PCX"
start_xvfb 640x480

# resident FOLDER [OPTION]: the editor's resident size in KiB once it shows
# the second picture (F3), then its peak over the whole run.
resident() {
    local folder="$1" editor now
    shift
    (cd "$folder" && exec /usr/bin/time -f %M -o "$SCRATCH/rss" "$build/sprcut" "$@" 2>/dev/null) &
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
read -r bogus bogus_peak < <(resident "$SCRATCH/bogus" --large)
read -r short short_peak < <(resident "$SCRATCH/short" --large)
pixels=$((8192 * 8192 * 2 / 1024))
goal=$((2 * pixels + demo))
echo "resident with a picture shown: demo folder $((demo / 1024)) MiB, 8192 x 8192 $((large / 1024)) MiB"
echo "peak (two 8192 x 8192 pictures held while F3 reads the second, its file in pieces): $((large_peak / 1024)) MiB" \
    "(demo folder $((demo_peak / 1024)) MiB)"
echo "goal: 2 x $((pixels / 1024)) MiB of 16-bit pixels + $((demo / 1024)) MiB = $((goal / 1024)) MiB:" \
    "resident $([ "$large" -le "$goal" ] && echo met || echo NOT met)," \
    "peak $([ "$large_peak" -le "$goal" ] && echo met || echo NOT met)"
echo "after F3 to a refused picture: 128-byte header of 8192 x 8192 $((bogus / 1024)) MiB (peak" \
    "$((bogus_peak / 1024)) MiB), 8192 x 8192 cut short $((short / 1024)) MiB (peak $((short_peak / 1024)) MiB);" \
    "goal: within 4 MiB of the demo folder's $((demo / 1024)) MiB (the allocator may keep what reading took):" \
    "$([ "$bogus" -le $((demo + 4096)) ] && [ "$short" -le $((demo + 4096)) ] && echo met || echo NOT met)"
