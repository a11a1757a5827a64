#!/usr/bin/env python3
"""The flash LVGL 9's I8 + RLE would take for the sprites of carray raw-form
headers, as its documentation describes the format (not its converter's
output: that is in none of the registries this tree reaches). I8: a palette
of 256 colours of 4 bytes, then a byte an index, 0 kept for transparent.
RLE over the indices, blocks of one byte: a run of 16 or more of one index
is a control byte (the count, at most 127) and the index; other bytes go
as a control byte (0x80 | count, at most 127) and the bytes, up to where
such a run starts. Headers are not counted, which favours LVGL.
usage: lvgl_i8_rle.py RAW.h...   prints the bytes of each header's sprites"""
import re
import sys

THRESHOLD, MOST = 16, 127


def rle_size(data):
    size, i = 0, 0
    while i < len(data):
        run = 1
        while i + run < len(data) and run < MOST and data[i + run] == data[i]:
            run += 1
        if run >= THRESHOLD:
            size += 2
            i += run
            continue
        start = i
        while i < len(data) and i - start < MOST:
            run = 1
            while i + run < len(data) and run < THRESHOLD and data[i + run] == data[i]:
                run += 1
            if run >= THRESHOLD:
                break
            i += 1
        size += 1 + (i - start)
    return size


def sprites(text):
    words = {m.group(1): [int(w, 16) for w in re.findall(r"0x([0-9A-F]{4})", m.group(2))]
             for m in re.finditer(r"static const uint16_t (\w+)\[\d+\] [^=]*= \{([^}]*)\}", text)}
    for m in re.finditer(r"const sprite_image \w+ = \{(\d+), (\d+), SPRITE_RAW, [^,]+, \d+u, (\w+)\}", text):
        yield int(m.group(1)), int(m.group(2)), words[m.group(3)]


for path in sys.argv[1:]:
    total = 0
    for width, height, pixels in sprites(open(path).read()):
        if width * height == 0:
            continue
        index = {0: 0}
        for p in pixels:
            index.setdefault(p, len(index))
        if len(index) > 256:
            sys.exit(f"{path}: a sprite of more than 255 colours, which I8 does not hold")
        total += 256 * 4 + rle_size([index[p] for p in pixels])
    print(path, total)
