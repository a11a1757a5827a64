#!/bin/bash
# sprtool.exe under Wine beside the Linux sprtool: each command of a table
# runs with both on the same input files, and every file they write (and
# what they print) must be the same bytes. Pictures come in as PCX, PNG,
# BMP and GIF, which decode to the same pixels on every system; JPEG is
# left out, since decoders may round its colours differently, and so are
# the contact sheet's labels, drawn by each system's own font renderer.
# Arguments: sprtool.exe, the Linux sprtool, make_demo.
set -u
SPRTOOL_EXE="$(realpath -m "$1")"
SPRTOOL="$(realpath "$2")"
MAKE_DEMO="$(realpath "$3")"
. "$(dirname "$0")/wine_lib.sh"
fail() { echo "FAIL: $*"; exit 1; }
require_wine
command -v convert >/dev/null || { echo "SKIP: ImageMagick is not installed"; exit 77; }
[ -f "$SPRTOOL_EXE" ] || { echo "SKIP: $SPRTOOL_EXE is not built (script/build-windows builds it)"; exit 77; }

SCRATCH="$(mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT
cd "$SCRATCH" || exit 1
make_wine_prefix "$SCRATCH/prefix" || fail "no Wine prefix"
"$MAKE_DEMO" inputs >/dev/null || fail "make_demo failed"
(
    cd inputs || exit 1
    convert 3.PCX -alpha set -fill none -draw 'color 0,0 floodfill' picture.png &&
        convert 2.PCX -type TrueColor BMP3:picture.bmp && convert 2.PCX -colors 64 picture.gif &&
        "$SPRTOOL" cut 0.pcx 100 100 200 150 sprite.spr >/dev/null
) || fail "the inputs cannot be made"

commands=(
    "cut 0.pcx 10 20 100 80 cut.spr"
    "cut picture.png 5 5 64 48 cut_png.spr --run"
    "topcx picture.png from_png.pcx"
    "topcx picture.bmp from_bmp.pcx"
    "topcx picture.gif from_gif.pcx --key 000000"
    "topng sprite.spr sprite.png"
    "topng sprite.spr -"
    "info sprite.spr 0.pcx picture.png"
    "grid 0.pcx 80 60 --trim --skip-empty --json grid.json --dir cells"
    "auto picture.png --dir objects --json objects.json"
    "pack grid.json objects.json -o atlas.png --json atlas.json --padding 2"
    "carray sprite.spr -o sprites.h --swap"
)
for side in linux windows; do
    cp -r inputs "$side"
    for i in "${!commands[@]}"; do
        read -r -a words <<<"${commands[$i]}"
        if [ "$side" = linux ]; then
            (cd "$side" && "$SPRTOOL" "${words[@]}" >"out$i.txt" 2>"err$i.txt"; echo "$?" >"code$i.txt")
        else
            (cd "$side" && "$WINE64" "$SPRTOOL_EXE" "${words[@]}" >"out$i.txt" 2>"err$i.txt"; echo "$?" >"code$i.txt")
        fi
    done
done
for i in "${!commands[@]}"; do
    [ "$(cat "linux/code$i.txt")" = 0 ] || fail "Linux: sprtool ${commands[$i]}: $(cat "linux/err$i.txt")"
    [ "$(cat "windows/code$i.txt")" = 0 ] || fail "Windows: sprtool ${commands[$i]}: $(cat "windows/err$i.txt")"
    cmp -s "linux/out$i.txt" "windows/out$i.txt" || fail "sprtool ${commands[$i]} prints differently"
done
differ="$(diff -rq --exclude='err*.txt' linux windows)"
[ -z "$differ" ] || fail "files differ: $differ"
echo "PASS: ${#commands[@]} commands, $(find windows -type f | wc -l) files alike"
