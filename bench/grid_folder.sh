#!/bin/bash
# grid of an 8192 x 8192 RGBA sheet into 16,384 files of 64 x 64, against
# libpng's decode of the same PNG alone (the floor under it): into a folder
# the run makes (--dir new) and into one that is there already (--dir
# there, emptied before each run), the median of ROUNDS interleaved rounds.
#   bench/grid_folder.sh [ROUNDS]
# BUILD names the build folder (build-bench); BEFORE=path/to/sprtool runs
# another build's sprtool beside this one's in the same rounds.
set -u
cd "$(dirname "$0")/.."
root="$PWD"
rounds="${1:-7}"
. bench/sprtool_build.sh
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
# The sheet: each 64 x 64 cell a box of its own colour on transparency,
# with a lighter box inside, so that the PNG compresses as drawn sheets do.
cat >sheet.c <<'C'
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
int main(void) {
    const int side = 8192;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    png_infop info = png_create_info_struct(png);
    FILE* file = fopen("sheet8k.png", "wb");
    unsigned char* row = malloc((size_t)side * 4);
    if (png == NULL || info == NULL || file == NULL || row == NULL || setjmp(png_jmpbuf(png))) return 1;
    png_init_io(png, file);
    png_set_IHDR(png, info, side, side, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const unsigned cell = (unsigned)(y / 64) * 128u + (unsigned)(x / 64), cx = x % 64, cy = y % 64;
            const int inBox = cx >= 6 && cx < 58 && cy >= 6 && cy < 58, inner = cx >= 20 && cx < 40 && cy >= 20 && cy < 44;
            unsigned char* p = row + (size_t)x * 4;
            p[0] = (unsigned char)(40 + (cell * 37u) % 215u), p[1] = (unsigned char)(40 + (cell * 91u) % 215u);
            p[2] = (unsigned char)(40 + (cell * 53u) % 215u), p[3] = inBox ? 255 : 0;
            if (inner) p[0] = p[1], p[1] = p[2];
            if (!inBox) p[0] = p[1] = p[2] = 0;
        }
        png_write_row(png, row);
    }
    png_write_end(png, NULL);
    return fclose(file) != 0;
}
C
cc -O2 -o sheet sheet.c -lpng && ./sheet || exit 1
cc -O2 -o libpng_decode "$root/bench/libpng_decode.c" -lpng || exit 1
cases=(
    "libpng decode|./libpng_decode sheet8k.png"
    "new folder|$sprtool grid sheet8k.png 64 64 --dir new"
    "folder there|$sprtool grid sheet8k.png 64 64 --dir there"
)
[ -n "$before" ] && cases+=("new folder before|$before grid sheet8k.png 64 64 --dir new"
    "folder there before|$before grid sheet8k.png 64 64 --dir there")
declare -A times
for round in $(seq 1 "$rounds"); do
    for i in $(seq 0 $((${#cases[@]} - 1)) | shuf); do
        name="${cases[$i]%%|*}"
        command="${cases[$i]#*|}"
        rm -rf new there && mkdir there
        start="$EPOCHREALTIME"
        bash -c "$command" >/dev/null 2>err || { echo "failed: $command" >&2; cat err >&2; }
        times["$name"]+="$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { print b - a }') "
    done
done
median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
floor="$(echo "${times[libpng decode]}" | median)"
echo "median of $rounds interleaved rounds, wall time in s (every round's in brackets)"
for c in "${cases[@]}"; do
    name="${c%%|*}"
    t="$(echo "${times[$name]}" | median)"
    printf '%-20s %7.3f s %5.2fx libpng  (%s)\n' "$name" "$t" "$(awk -v t="$t" -v f="$floor" 'BEGIN { print t / f }')" "${times[$name]}"
done
