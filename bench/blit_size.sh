#!/bin/sh
# The code size of sprite_blit.h on the microcontroller it is made for: every
# entry point (sprite_blit, sprite_blit_band, their _flip forms and
# sprite_blit_mismatch) compiled for a Cortex-M0+ with -Os by Debian's
# gcc-arm-none-eabi (installed when missing). Target: under 1 KiB.
set -eu
cd "$(dirname "$0")/.."
if ! command -v arm-none-eabi-gcc >/dev/null 2>&1; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q gcc-arm-none-eabi >/dev/null
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat >"$work/use.c" <<'C'
#include "sprite_blit.h"
void draw(uint16_t *fb, const sprite_image *s, int x, int y) { sprite_blit(fb, 240, 240, s, x, y); }
void draw_band(uint16_t *band, int top, const sprite_image *s, int x, int y) {
    sprite_blit_band(band, 240, top, 16, s, x, y);
}
void draw_flipped(uint16_t *fb, const sprite_image *s, int x, int y, int flip) {
    sprite_blit_flip(fb, 240, 240, s, x, y, flip);
}
void draw_band_flipped(uint16_t *band, int top, const sprite_image *s, int x, int y, int flip) {
    sprite_blit_band_flip(band, 240, top, 16, s, x, y, flip);
}
int mismatch(const sprite_image *s) { return sprite_blit_mismatch(s); }
C
arm-none-eabi-gcc -Os -mcpu=cortex-m0plus -mthumb -std=c99 -Wall -Wextra -Wpedantic \
    -I tools/sprtool/embedded -c "$work/use.c" -o "$work/use.o"
text="$(arm-none-eabi-size "$work/use.o" | awk 'NR == 2 { print $1 }')"
echo "sprite_blit.h for Cortex-M0+ (-Os, $(arm-none-eabi-gcc -dumpversion)): $text bytes of code, every entry point"
[ "$text" -lt 1024 ] && echo "under 1 KiB: met" || echo "under 1 KiB: NOT MET"
# The palette form is drawn only where the program asks for it.
arm-none-eabi-gcc -Os -mcpu=cortex-m0plus -mthumb -std=c99 -Wall -Wextra -Wpedantic -DSPRITE_BLIT_PALETTE=1 \
    -I tools/sprtool/embedded -c "$work/use.c" -o "$work/palette.o"
echo "with SPRITE_BLIT_PALETTE 1: $(arm-none-eabi-size "$work/palette.o" | awk 'NR == 2 { print $1 }') bytes"
