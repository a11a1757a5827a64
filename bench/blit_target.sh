#!/bin/sh
# sprite_blit.h on the target, counted in executed instructions: real
# sheets (the demo pictures cut by sprtool auto, the editor's menu panel,
# btanks' buggy where the game is installed) drawn by a bare-metal program
# in QEMU, built for a Cortex-M0+ with -Os and for a Cortex-M4 with -O2.
# A TCG plugin (bench/embedded/insn_count.c) counts every instruction the
# guest executes and reports the count at each call of a mark function;
# the cost of an empty pair of marks is taken off. Both builds run on QEMU's
# MPS2 boards (AN385's Cortex-M3 runs the ARMv6-M code of the M0+ build,
# the same instructions, with the memory a whole frame needs; AN386 is a
# Cortex-M4). Instructions, not cycles: a load takes 2 cycles on an M0+,
# a taken branch 2 to 3, and flash wait states come on top.
# Flash: the arrays of each form, and LVGL 9's I8 + RLE modelled from its
# documentation (bench/embedded/lvgl_i8_rle.py).
# Installs gcc-arm-none-eabi, newlib and qemu-system-arm when missing.
# BUILD names the build folder (build-bench); SPRTOOL and MAKE_DEMO, both
# given, name programs already built instead.
set -eu
cd "$(dirname "$0")/.."
root="$PWD"
need=""
for p in gcc-arm-none-eabi libnewlib-arm-none-eabi qemu-system-arm; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || need="$need $p"
done
if [ -n "$need" ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q $need >/dev/null
fi
if [ -n "${SPRTOOL:-}" ] && [ -n "${MAKE_DEMO:-}" ]; then
    sprtool="$(realpath "$SPRTOOL")" make_demo="$(realpath "$MAKE_DEMO")"
else
    . bench/sprtool_build.sh
    cmake --build "$build" -j "$(script/jobs)" --target make_demo >/dev/null
    make_demo="$(cd "$build" && pwd)/make_demo"
fi
embedded="$root/tests/embedded"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
cc -shared -fPIC -O2 -fvisibility=hidden "$root/bench/embedded/insn_count.c" -o insn_count.so

# The sheets: a folder of sprite files each.
"$make_demo" demo >/dev/null
sheets="demo0 demo1 demo2 demo3 menu"
for n in 0 1 2 3; do
    picture="$(ls demo | grep -i "^$n\.pcx$")"
    "$sprtool" auto "demo/$picture" --dir "demo$n" >/dev/null
done
mkdir menu && cp demo/menu.spr menu/menu.SPR
buggy=/usr/share/games/btanks/data/tiles/buggy.png
if [ -f "$buggy" ]; then
    # (its partial alpha is made opaque or transparent, which sprtool reports)
    "$sprtool" grid "$buggy" 64 64 --dir buggy >/dev/null 2>grid.err || { cat grid.err >&2; exit 1; }
    sheets="$sheets buggy"
fi

# Each sheet's arrays in both forms, and its table; sheets.h names them all.
fb_width=0 fb_pixels=0
: >sheets.list
for s in $sheets; do
    "$sprtool" carray "$s"/*.SPR -o "${s}_raw.h" --form raw --prefix "${s}_raw_" >"$s.raw.txt"
    "$sprtool" carray "$s"/*.SPR -o "${s}_run.h" --form run --prefix "${s}_run_" >"$s.run.txt"
    "$sprtool" carray "$s"/*.SPR -o "${s}_pal.h" --form palette --prefix "${s}_pal_" >"$s.pal.txt" 2>"$s.pal.err"
    # carray lists NAME  W x H  FORM form  BYTES bytes.
    width="$(awk '$2 > w { w = $2 } END { print w + 0 }' "$s.raw.txt")"
    height="$(awk '$4 > h { h = $4 } END { print h + 0 }' "$s.raw.txt")"
    count="$(wc -l <"$s.raw.txt")"
    {
        echo "#include \"${s}_raw.h\""
        echo "#include \"${s}_run.h\""
        echo "#include \"${s}_pal.h\""
        echo "#include \"blit_sheet.h\""
        for form in raw run pal; do
            printf 'static const sprite_image *const %s[] = {' "$form"
            awk '{ printf "&%s, ", $1 }' "$s.$form.txt"
            echo "};"
        done
        echo "const sheet sheet_$s = {raw, run, pal, $count, $width, $height};"
    } >"$s.c"
    [ "$width" -gt "$fb_width" ] && fb_width="$width"
    [ $((width * height)) -gt "$fb_pixels" ] && fb_pixels=$((width * height))
    pixels="$(awk '{ p += $2 * $4 } END { print p }' "$s.raw.txt")"
    # Transparent pixels: a run-form word count is the opaque pixels plus
    # two words for each run, so count them from the raw arrays instead.
    clear="$(sed -n 's/^ *\(0x.*\)$/\1/p' "${s}_raw.h" | tr ', ' '\n\n' | grep -c '^0x0000$' || true)"
    raw_bytes="$(awk '{ b += $(NF - 1) } END { print b }' "$s.raw.txt")"
    run_bytes="$(awk '{ b += $(NF - 1) } END { print b }' "$s.run.txt")"
    pal_bytes="$(awk '{ b += $(NF - 1) } END { print b }' "$s.pal.txt")"
    # Pixels the palette form gave another colour (more than 255 in a sprite).
    changed="$(awk '{ n += $3 } END { print n + 0 }' "$s.pal.err")"
    # LVGL 9's I8 + RLE as its documentation describes it (the model's
    # own comments say how).
    lvgl="$(python3 "$root/bench/embedded/lvgl_i8_rle.py" "${s}_raw.h" | awk '{ print $2 }')"
    echo "$s $count $pixels $clear $raw_bytes $run_bytes $pal_bytes $changed $lvgl" >>sheets.list
done
{
    echo "#include \"blit_sheet.h\""
    for s in $sheets; do echo "extern const sheet sheet_$s;"; done
    echo "#define FB_WIDTH $fb_width"
    echo "#define FB_PIXELS $fb_pixels"
    printf 'static const sheet *const sheets[] = {'
    for s in $sheets; do printf '&sheet_%s, ' "$s"; done
    echo "};"
} >sheets.h
sources="$embedded/startup.c $root/bench/embedded/blit_bench.c"
for s in $sheets; do sources="$sources $s.c"; done

echo "sprite_blit.h on the target ($(arm-none-eabi-gcc -dumpversion), $(qemu-system-arm --version | head -n 1 | sed 's/ (.*//'))"
echo "flash: bytes of arrays (the descriptors not counted)"
awk '{ printf "  %-7s %3d sprites %7d pixels %5.1f %% transparent   raw %7d   run %7d (%.2fx raw)   palette %7d (%.2fx raw, %d pixels recoloured)   LVGL I8+RLE %7d\n",
       $1, $2, $3, 100 * $4 / $3, $5, $6, $6 / $5, $7, $7 / $5, $8, $9 }' sheets.list
for target in "cortex-m0plus -Os mps2-an385" "cortex-m4 -O2 mps2-an386"; do
    set -- $target
    # shellcheck disable=SC2086
    arm-none-eabi-gcc -mcpu="$1" -mthumb "$2" -DSPRITE_BLIT_PALETTE=1 -std=c99 -Wall -Wextra -Werror -pedantic -I. -I"$embedded" \
        -I"$root/bench/embedded" -nostartfiles --specs=nano.specs -L"$embedded" -T "$embedded/mps2.ld" \
        $sources -o bench.elf -lgcc
    mark="0x$(arm-none-eabi-nm bench.elf | awk '$3 == "target_mark" { print $1 }')"
    qemu-system-arm -M "$3" -nographic -monitor none -serial none -semihosting-config enable=on,target=native \
        -kernel bench.elf -plugin "$PWD/insn_count.so,mark=$mark" -d plugin -D marks.txt
    echo
    echo "$1 $2 (QEMU $3): instructions executed, each sheet drawn whole into a framebuffer"
    echo "  sheet     keyed      raw      run  keyed/run   run in bands of 1, 16 rows / whole   raw in bands of 1, 16 / whole   palette  keyed/palette"
    # Pairs of marks: the empty one, then 8 for each sheet.
    awk -v list=sheets.list '
        NR % 2 == 1 { start = $1; next }
        { cost[++n] = $1 - start }
        END {
            empty = cost[1]
            k = 1
            while ((getline line < list) > 0) {
                split(line, f, " ")
                for (i = 1; i <= 8; ++i) c[i] = cost[1 + (k - 1) * 8 + i] - empty
                # keyed, raw, run, raw 1, run 1, raw 16, run 16, palette
                printf "  %-7s %8d %8d %8d  %6.2fx      %6.2fx %6.2fx                     %6.2fx %6.2fx    %8d  %6.2fx\n",
                       f[1], c[1], c[2], c[3], c[1] / c[3], c[5] / c[3], c[7] / c[3], c[4] / c[2], c[6] / c[2],
                       c[8], c[1] / c[8]
                ++k
            }
        }' marks.txt
done
