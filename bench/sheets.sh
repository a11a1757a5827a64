#!/bin/bash
# Big sheets at the speed of the disk: sprtool beside the tools people use
# for the same work, whole processes, the median of ROUNDS interleaved
# rounds (wall time and peak resident memory from /usr/bin/time). Each
# command runs through /usr/bin/time and a shell; the median time of that
# harness alone (running ":"), measured in the same rounds, is taken off
# every time, so that a 10 ms command is not judged with 5 ms of harness.
#   bench/sheets.sh [ROUNDS] [--cores N]   (--cores runs everything under taskset)
# BUILD names the build folder (build-bench); BEFORE=path/to/sprtool runs
# another build's sprtool beside this one's in the same rounds.
# Installs the yardsticks when missing: libvips-tools, ImageMagick, netpbm,
# Pillow and OpenCV for Python (Debian's python3-pil, python3-opencv).
set -u
cd "$(dirname "$0")/.."
root="$PWD"
rounds=5
pin=()
while [ $# -gt 0 ]; do
    case "$1" in
        --cores) pin=(taskset -c "0-$(($2 - 1))"); shift 2 ;;
        *) rounds="$1"; shift ;;
    esac
done
need=""
for p in libvips-tools imagemagick netpbm python3-pil python3-opencv time; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || need="$need $p"
done
if [ -n "$need" ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q $need >/dev/null
fi
. bench/sprtool_build.sh
py=/usr/bin/python3

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
# The pictures: a 4096 x 4096 photo-like PNG, an 8192 x 8192 sheet of 64 x 64
# cells each holding a sprite, a 4096 x 4096 sheet of scattered objects, a
# 4096 x 4096 sheet packed with shelves of small noisy objects 2 pixels
# apart (about 35,000, as a packer leaves them), and a 640 x 480 PCX.
$py - <<'PY'
import random
from PIL import Image, ImageDraw
random.seed(1)
photo = Image.radial_gradient("L").resize((4096, 4096)).convert("RGB")
photo.paste(Image.effect_noise((4096, 4096), 40).convert("RGB"), (0, 0), Image.new("L", (4096, 4096), 60))
photo.save("photo4k.png")
sheet = Image.new("RGB", (8192, 8192))
d = ImageDraw.Draw(sheet)
for cy in range(0, 8192, 64):
    for cx in range(0, 8192, 64):
        c = (random.randrange(40, 255), random.randrange(40, 255), random.randrange(40, 255))
        d.ellipse((cx + 6, cy + 6, cx + 57, cy + 57), fill=c)
        d.rectangle((cx + 20, cy + 20, cx + 40, cy + 44), fill=(c[1], c[2], c[0]))
sheet.save("sheet8k.png")
objects = Image.new("RGB", (4096, 4096))
d = ImageDraw.Draw(objects)
for _ in range(6000):
    x, y = random.randrange(0, 4040), random.randrange(0, 4040)
    d.rectangle((x, y, x + random.randrange(4, 50), y + random.randrange(4, 50)),
                fill=(random.randrange(40, 255), 90, random.randrange(40, 255)))
objects.save("objects4k.png")
objects.crop((0, 0, 640, 480)).save("small.png")
mask = Image.new("L", (4096, 4096))
d = ImageDraw.Draw(mask)
y = 0
while True:
    h = random.randrange(12, 29)
    if y + h > 4096: break
    x = 0
    while True:
        w = random.randrange(12, 29)
        if x + w > 4096: break
        d.ellipse((x, y, x + w - 1, y + random.randrange(10, h + 1) - 1), fill=255)
        x += w + 2
    y += h + 2
noise = Image.merge("RGB", [Image.effect_noise((4096, 4096), 60).point(lambda v: max(40, v)) for _ in range(3)])
packed = Image.new("RGBA", (4096, 4096))
packed.paste(noise.convert("RGBA"), (0, 0), mask)
packed.save("packed4k.png")
PY
"$sprtool" topcx small.png small.pcx >/dev/null 2>&1

# libpng's decode alone, the floor under grid's time.
cc -O2 -o libpng_decode "$root/bench/libpng_decode.c" -lpng
# Making grid's and auto's files alone, as many and as large on as many
# threads as sprtool's writers: the other floor under their time, plainly
# and saved as sprtool saves them (--flushed).
cc -O2 -o file_creation "$root/bench/file_creation.c" -lpthread
"$sprtool" auto packed4k.png --dir a >/dev/null 2>&1
packed_files="$(find a -type f | wc -l)"
packed_size="$(($(find a -type f -printf '%s\n' | awk '{ s += $1 } END { print s }') / packed_files))"
writers="$("${pin[@]}" nproc)"
[ "$writers" -gt 4 ] && writers=4
rm -rf a

cat >pillow_grid.py <<'PY'
import os, sys
from PIL import Image
image = Image.open(sys.argv[1]).convert("RGB")
os.makedirs(sys.argv[2], exist_ok=True)
n = 0
for y in range(0, image.height - 63, 64):
    for x in range(0, image.width - 63, 64):
        image.crop((x, y, x + 64, y + 64)).save(f"{sys.argv[2]}/{n}.ppm")
        n += 1
PY
cat >opencv_auto.py <<'PY'
import os, sys
import cv2
image = cv2.imread(sys.argv[1])
mask = (image.max(axis=2) > 0).astype("uint8")
count, labels, stats, _ = cv2.connectedComponentsWithStats(mask, connectivity=8)
os.makedirs(sys.argv[2], exist_ok=True)
for i in range(1, count):
    x, y, w, h, _ = stats[i]
    cv2.imwrite(f"{sys.argv[2]}/{i - 1}.ppm", image[y:y + h, x:x + w])
PY

# work|tool|command. Each runs with the outputs of the one before removed,
# outside the time measured.
cases=(
    "harness|shell|:"
    "cut4k|sprtool|$sprtool cut photo4k.png 1000 1000 200 150 out.spr"
    "cut4k|vips crop|vips crop photo4k.png out.ppm 1000 1000 200 150"
    "cut4k|ImageMagick|convert photo4k.png -crop 200x150+1000+1000 out.ppm"
    "cut4k|Pillow|$py -c 'import sys; from PIL import Image; Image.open(\"photo4k.png\").crop((1000,1000,1200,1150)).save(\"out.ppm\")'"
    "grid8k|sprtool|$sprtool grid sheet8k.png 64 64 --dir g"
    "grid8k|libpng decode|./libpng_decode sheet8k.png"
    "grid8k|sprtool decode|$sprtool cut sheet8k.png 0 8191 1 1 out.spr"
    "grid8k|file creation|./file_creation g 16384 8196 $writers"
    "grid8k|files, flushed|./file_creation --flushed g 16384 8196 $writers"
    "grid8k|Pillow loop|$py pillow_grid.py sheet8k.png g"
    "grid8k|vips dzsave|vips dzsave sheet8k.png g --tile-size 64 --overlap 0 --depth one --suffix .ppm"
    "grid8k|ImageMagick|mkdir g && convert sheet8k.png -crop 64x64 +repage g/%d.ppm"
    "auto4k|sprtool|$sprtool auto objects4k.png --dir a"
    "auto4k|OpenCV|$py opencv_auto.py objects4k.png a"
    "autopk|sprtool|$sprtool auto packed4k.png --dir a"
    "autopk|libpng decode|./libpng_decode packed4k.png"
    "autopk|file creation|./file_creation a $packed_files $packed_size $writers"
    "autopk|files, flushed|./file_creation --flushed a $packed_files $packed_size $writers"
    "autopk|OpenCV|$py opencv_auto.py packed4k.png a"
    "cut640|sprtool|$sprtool cut small.pcx 100 100 200 150 out.spr"
    "cut640|pcxtoppm+pamcut|pcxtoppm small.pcx | pamcut 100 100 200 150 >out.ppm"
)
if [ -n "$before" ]; then
    for c in "${cases[@]}"; do
        IFS='|' read -r work name command <<<"$c"
        command="${c#*|*|}"
        [ "${name%% *}" = sprtool ] && cases+=("$work|$name before|${command//$sprtool/$before}")
    done
fi
declare -A times memory
for round in $(seq 1 "$rounds"); do
    # A different order each round, so that load falls on all alike.
    for i in $(seq 0 $((${#cases[@]} - 1)) | shuf); do
        IFS='|' read -r work name command <<<"${cases[$i]}"
        command="${cases[$i]#*|*|}"
        rm -rf g g_files g.dzi a out.spr out.ppm
        start="$EPOCHREALTIME"
        peak="$("${pin[@]}" /usr/bin/time -f '%M' bash -c "$command" 2>&1 >/dev/null | tail -n 1)"
        times["$work|$name"]+="$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { print b - a }') "
        memory["$work|$name"]+="$peak "
    done
done
median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "median of $rounds rounds${pin:+ under ${pin[*]}}; time in s, peak resident memory in MiB"
printf '%-8s %-22s %9s %9s\n' work tool time memory
harness="$(echo "${times[harness|shell]}" | median)"
echo "(the harness alone, /usr/bin/time and a shell: $harness s, taken off each time)"
for c in "${cases[@]:1}"; do
    IFS='|' read -r work name _ <<<"$c"
    t="$(awk -v t="$(echo "${times[$work|$name]}" | median)" -v h="$harness" 'BEGIN { print t - h }')"
    m="$(echo "${memory[$work|$name]}" | median)"
    printf '%-8s %-22s %9.4f %9.1f\n' "$work" "$name" "$t" "$(awk -v k="$m" 'BEGIN { print k / 1024 }')"
done
med() { awk -v t="$(echo "${times[$1]}" | median)" -v h="$harness" 'BEGIN { print t - h }'; }
mem() { echo "${memory[$1]}" | median; }
target() {  # label, ours, yardstick, at least this speed-up
    awk -v l="$1" -v o="$2" -v y="$3" -v t="$4" 'BEGIN {
        r = y / o; printf "%-46s %6.2fx >= %.1fx  %s\n", l, r, t, (r >= t ? "met" : "NOT MET") }'
}
echo
best_grid="$(for n in "Pillow loop" "vips dzsave" "ImageMagick"; do med "grid8k|$n"; done | sort -g | head -n 1)"
target "cut of a 4096 x 4096 PNG, against vips crop" "$(med 'cut4k|sprtool')" "$(med 'cut4k|vips crop')" 1.5
awk -v m="$(mem 'cut4k|sprtool')" 'BEGIN { printf "%-46s %6.1f MiB <= 64 MiB  %s\n", "  its memory", m / 1024, (m / 1024 <= 64 ? "met" : "NOT MET") }'
target "grid of 8192 x 8192 into 64 x 64, fastest peer" "$(med 'grid8k|sprtool')" "$best_grid" 2
awk -v m="$(mem 'grid8k|sprtool')" -v v="$(mem 'grid8k|vips dzsave')" 'BEGIN {
    printf "%-46s %6.1f MiB <= %.1f MiB (vips)  %s\n", "  its memory", m / 1024, v / 1024, (m <= v ? "met" : "NOT MET") }'
target "auto on a 4096 x 4096 sheet, against OpenCV" "$(med 'auto4k|sprtool')" "$(med 'auto4k|OpenCV')" 2
target "cut of a 640 x 480 PCX, against pcxtoppm | pamcut" "$(med 'cut640|sprtool')" "$(med 'cut640|pcxtoppm+pamcut')" 2
# Goals beside the floor: grid as fast as the decode it cannot do without.
awk -v g="$(med 'grid8k|sprtool')" -v d="$(med 'grid8k|sprtool decode')" -v l="$(med 'grid8k|libpng decode')" \
    -v f="$(med 'grid8k|file creation')" -v s="$(med 'grid8k|files, flushed')" 'BEGIN {
    printf "%-46s %6.2fx <= 1.2x  %s\n", "grid of 8192 x 8192, against libpng'"'"'s decode", g / l, (g / l <= 1.2 ? "met" : "NOT MET")
    printf "%-46s %6.2fx\n", "  sprtool'"'"'s decode alone (a 1 x 1 cut at its end)", d / l
    printf "%-46s %6.2fx, flushed %.2fx\n", "  file creation alone, against the decode", f / l, s / l
    m = l > s ? l : s
    printf "%-46s %6.2fx\n", "  against the larger of decode, flushed files", g / m }'
# auto on a packed sheet beside both its floors: the decode, and making as
# many files of the same size alone.
awk -v a="$(med 'autopk|sprtool')" -v l="$(med 'autopk|libpng decode')" -v f="$(med 'autopk|file creation')" \
    -v x="$(med 'autopk|files, flushed')" -v n="$packed_files" -v s="$packed_size" -v w="$writers" 'BEGIN {
    printf "%-46s %6.2fx <= 1.6x  %s\n", "auto of a packed sheet, against libpng'"'"'s decode", a / l, (a / l <= 1.6 ? "met" : "NOT MET")
    m = l > f ? l : f
    printf "%-46s %6.2fx\n", "  against the larger of decode, file creation", a / m
    m = l > x ? l : x
    printf "%-46s %6.2fx\n", "  against the larger of decode, flushed files", a / m
    printf "%-46s %6.2fx, flushed %.2fx\n", "  file creation alone, against the decode", f / l, x / l
    printf "  (%d files of %d bytes on %d threads)\n", n, s, w }'
target "auto on a packed sheet, against OpenCV" "$(med 'autopk|sprtool')" "$(med 'autopk|OpenCV')" 2
if [ -n "$before" ]; then
    for c in "${cases[@]}"; do
        IFS='|' read -r work name _ <<<"$c"
        [ "${name% before}" != "$name" ] || continue
        awk -v l="$work ${name% before}: the build before takes" -v n="$(med "$work|${name% before}")" \
            -v o="$(med "$work|$name")" 'BEGIN { printf "%-46s %6.2fx\n", l, o / n }'
    done
fi
