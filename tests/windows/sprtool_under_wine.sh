#!/bin/bash
# sprtool.exe under Wine beside the Linux sprtool: each command of a table
# runs with both on the same input files, and every file they write (and
# what they print, but for the separator in the paths it shows) must be
# the same bytes. Pictures come in as PCX (24-bit and with a palette),
# PNG, BMP, GIF and TGA of each form, which decode to the same pixels on
# every system; JPEG is left out, since decoders may
# round its colours differently, and so are the contact sheet's labels,
# drawn by each system's own font renderer. The prefix keeps only the
# decoders Windows itself has, so that a kind read through one of Wine's
# own fails here as it would on Windows.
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
removed="$(keep_windows_decoders_only)" || fail "the decoders Windows lacks cannot be taken away"
echo "decoders Windows lacks, taken away: ${removed:-none}"
"$MAKE_DEMO" inputs >/dev/null || fail "make_demo failed"
(
    cd inputs || exit 1
    convert 3.PCX -alpha set -fill none -draw 'color 0,0 floodfill' picture.png &&
        convert 2.PCX -type TrueColor BMP3:picture.bmp && convert 2.PCX -colors 64 picture.gif &&
        "$SPRTOOL" cut 0.pcx 100 100 200 150 sprite.spr >/dev/null &&
        convert 1.PCX -colors 200 PCX:palette.pcx &&
        convert 2.PCX -type TrueColor -compress None plain24.tga &&
        convert picture.png -compress RLE runs32.tga &&
        convert 2.PCX -colors 64 -type Palette -compress None mapped.tga &&
        convert 2.PCX -colorspace Gray -type Grayscale -compress RLE grey.tga &&
        convert 2.PCX -orient TopLeft -compress None top_first.tga &&
        # 16 bits a pixel (3 x 2, from the bottom), and a map of 32-bit
        # entries, one of them transparent, coded in runs, from the top.
        printf '\0\0\2\0\0\0\0\0\0\0\0\0\3\0\2\0\20\0\x1f\0\xe0\x03\0\x7c\xff\xff\x21\x84\x10\x42' >words16.tga &&
        printf '\0\1\11\0\0\3\0\40\0\0\0\0\4\0\2\0\10\40\x10\x20\x30\xff\x40\x50\x60\0\x70\x80\x90\xff' >keyed.tga &&
        printf '\x82\x01\x01\0\x02\x83\x01' >>keyed.tga
) || fail "the inputs cannot be made"

commands=(
    "cut 0.pcx 10 20 100 80 cut.spr"
    "cut picture.png 5 5 64 48 cut_png.spr --run"
    "topcx picture.png from_png.pcx"
    "topcx picture.bmp from_bmp.pcx"
    "topcx picture.gif from_gif.pcx --key 000000"
    "topcx palette.pcx from_palette_pcx.pcx"
    "topcx 0.pcx from_pcx.pcx --key 000000"
    "topcx plain24.tga from_plain24.pcx"
    "topcx runs32.tga from_runs32.pcx"
    "topcx mapped.tga from_mapped.pcx"
    "topcx grey.tga from_grey.pcx"
    "topcx top_first.tga from_top_first.pcx"
    "topcx words16.tga from_words16.pcx"
    "topcx keyed.tga from_keyed.pcx"
    "cut runs32.tga 5 5 64 48 cut_tga.spr"
    "topng sprite.spr sprite.png"
    "topng sprite.spr -"
    "info sprite.spr 0.pcx picture.png"
    "grid 0.pcx 80 60 --trim --skip-empty --json grid.json --dir cells"
    "auto picture.png --dir objects --json objects.json"
    "pack grid.json objects.json -o atlas.png --json atlas.json --padding 2"
    "carray sprite.spr -o sprites.h --swap"
    "carray sprite.spr --package package"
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
    # grid, auto and carray --package list the files they wrote in their
    # folders, with Windows' separator there.
    case "${commands[$i]}" in
        grid* | auto* | *--package*) cmp -s <(tr / '\\' <"linux/out$i.txt") "windows/out$i.txt" ;;
        *) cmp -s "linux/out$i.txt" "windows/out$i.txt" ;;
    esac || fail "sprtool ${commands[$i]} prints differently: $(diff "linux/out$i.txt" "windows/out$i.txt" | head -4)"
done
differ="$(diff -rq --exclude='err*.txt' --exclude='out*.txt' linux windows)"
[ -z "$differ" ] || fail "files differ: $differ"
echo "PASS: ${#commands[@]} commands, $(find windows -type f | wc -l) files alike"
