#!/bin/bash
# The cost of a PNG's chunking: one 2048 x 2048 RGBA picture whose image
# data (about 9 MB) is written in IDAT chunks of 8 KiB, as libpng writes
# them, and in chunks of one byte (a 117 MB file). sprtool decodes each
# whole (a cut of its last row) beside libpng's decode of the same file,
# whole processes, the median of ROUNDS interleaved rounds.
#   bench/png_chunks.sh [ROUNDS]   Target: 1-byte chunks <= 2x 8 KiB chunks.
# BUILD names the build folder (build-bench); BEFORE=path/to/sprtool runs
# another build's sprtool beside this one's in the same rounds.
set -u
cd "$(dirname "$0")/.."
root="$PWD"
rounds="${1:-5}"
. bench/sprtool_build.sh
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

python3 - <<'PY'
import os, struct, zlib
width = height = 2048
random = os.urandom(width * height * 4)
# Sixteen levels a channel: about half a byte of image data a byte.
pixels = random.translate(bytes(range(0, 256, 16)) * 16)
row = width * 4
raw = b"".join(b"\0" + pixels[y * row:(y + 1) * row] for y in range(height))
stream = zlib.compress(raw, 6)
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
header = chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
for name, size in (("8k.png", 8192), ("1byte.png", 1)):
    with open(name, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + header)
        f.write(b"".join(chunk(b"IDAT", stream[i:i + size]) for i in range(0, len(stream), size)))
        f.write(chunk(b"IEND", b""))
print(f"image data {len(stream) / 1e6:.1f} MB", end="; ")
PY
ls -l 8k.png 1byte.png | awk '{ printf "%s %.1f MB  ", $NF, $5 / 1e6 } END { print "" }'

cc -O2 -o libpng_decode "$root/bench/libpng_decode.c" -lpng

cases=("sprtool|$sprtool cut {} 0 2047 1 1 out.spr" "libpng|./libpng_decode {}")
[ -n "$before" ] && cases+=("sprtool before|$before cut {} 0 2047 1 1 out.spr")
declare -A times
for _ in $(seq 1 "$rounds"); do
    for i in $(seq 0 $((${#cases[@]} * 2 - 1)) | shuf); do
        file=8k.png
        [ $((i % 2)) -eq 1 ] && file=1byte.png
        IFS='|' read -r name command <<<"${cases[$((i / 2))]}"
        command="${command//\{\}/$file}"
        start="$EPOCHREALTIME"
        $command >/dev/null 2>&1 || echo "failed: $command" >&2
        times["$name|$file"]+="$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { print b - a }') "
        rm -f out.spr
    done
done
median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "median of $rounds rounds, whole processes, time in s"
printf '%-16s %9s %9s %9s\n' decoder "8 KiB" "1 byte" ratio
for c in "${cases[@]}"; do
    name="${c%%|*}"
    awk -v n="$name" -v k="$(echo "${times[$name|8k.png]}" | median)" -v b="$(echo "${times[$name|1byte.png]}" | median)" \
        'BEGIN { printf "%-16s %9.3f %9.3f %8.2fx%s\n", n, k, b, b / k, (n == "sprtool" ? (b / k <= 2 ? "  <= 2x met" : "  <= 2x NOT MET") : "") }'
done
