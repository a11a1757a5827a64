/* The blitter's instructions on the target, counted by QEMU (insn_count.c):
   each sheet drawn whole by every way in turn, between two marks. The
   sheets come from bench/blit_target.sh (sheets.h); each sprite is drawn
   at the top left of a framebuffer that holds the sheet's largest. */
#include <stddef.h>
#include <stdint.h>

#include "sheets.h"
#include "target.h"

static uint16_t fb[FB_PIXELS], band[16 * FB_WIDTH];

/* The yardstick: every pixel of the raw form tested for the transparent
   colour, as a library's image call with a transparent colour does (and
   without its clipping, which only favours it). */
static void keyed(uint16_t *to, int fb_width, const sprite_image *s) {
    const uint16_t *from = s->words;
    int x, y;
    for (y = 0; y < s->height; ++y, to += fb_width)
        for (x = 0; x < s->width; ++x) {
            const uint16_t p = *from++;
            if (p != 0) to[x] = p;
        }
}

/* The sheet drawn into bands of `rows` rows (0: sprite_blit whole), each
   band the rows of a framebuffer of the sheet's height. */
static void blit_all(const sheet *k, const sprite_image *const *sprites, int rows) {
    size_t i;
    int top;
    for (i = 0; i < k->count; ++i) {
        if (rows == 0) {
            sprite_blit(fb, k->width, k->height, sprites[i], 0, 0);
            continue;
        }
        for (top = 0; top < k->height; top += rows) sprite_blit_band(band, k->width, top, rows, sprites[i], 0, 0);
    }
}

/* The marks, in pairs: an empty pair (what marking costs), then for each
   sheet the keyed loop, the raw and the run form drawn whole, in bands of
   1 row and in bands of 16, and the palette form drawn whole. */
int main(void) {
    static const int band_rows[] = {0, 1, 16};
    size_t k, i, b;
    target_mark();
    target_mark();
    for (k = 0; k < sizeof sheets / sizeof sheets[0]; ++k) {
        const sheet *s = sheets[k];
        target_mark();
        for (i = 0; i < s->count; ++i) keyed(fb, s->width, s->raw[i]);
        target_mark();
        for (b = 0; b < sizeof band_rows / sizeof band_rows[0]; ++b) {
            target_mark();
            blit_all(s, s->raw, band_rows[b]);
            target_mark();
            target_mark();
            blit_all(s, s->run, band_rows[b]);
            target_mark();
        }
        target_mark();
        blit_all(s, s->palette, 0);
        target_mark();
    }
    return 0;
}
