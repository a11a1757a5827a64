/* sprite_blit.h: draws sprites made by `sprtool carray` into a 16-bit
 * framebuffer, straight from where the arrays lie (flash or RAM).
 *
 * One header, C99, no allocation, no floating point, nothing of the
 * standard library beyond <stdint.h> and <stddef.h>. Both forms are drawn
 * with every edge clipped, and zero (transparent) pixels leave the
 * framebuffer as it was; the run form skips its transparent runs without
 * looking at them.
 *
 *   sprite_blit(fb, fb_width, fb_height, &hero, x, y);
 *   sprite_blit_band(band, fb_width, band_top, band_rows, &hero, x, y);
 *
 * The band form draws into a strip of rows of a framebuffer that is never
 * held whole (a display driven a few rows at a time): `band` holds rows
 * band_top .. band_top + band_rows - 1, each fb_width pixels.
 *
 * Array layout (`words`, 16-bit words in the order they are stored):
 *   raw form (SPRITE_RAW): width x height pixels, row by row; 0 is transparent.
 *   run form (SPRITE_RUN): each row as runs that never cross rows:
 *     0, n        a transparent run of n pixels
 *     n, p1..pn   n pixels (n >= 1), none of them 0
 * Pixels are in the display's 565 layout (555 with SPRITE_555), byte-swapped
 * with SPRITE_SWAPPED as SPI panels take them; counts are never swapped.
 */
#ifndef SPRITE_BLIT_H
#define SPRITE_BLIT_H

#include <stddef.h>
#include <stdint.h>

#define SPRITE_RAW 0
#define SPRITE_RUN 1
#define SPRITE_SWAPPED 1 /* flags: pixel words byte-swapped */
#define SPRITE_555 2     /* flags: pixels in the 555 layout */

typedef struct sprite_image {
    uint16_t width;
    uint16_t height;
    uint8_t form;  /* SPRITE_RAW or SPRITE_RUN */
    uint8_t flags; /* SPRITE_SWAPPED, SPRITE_555 */
    uint32_t word_count;
    const uint16_t *words;
} sprite_image;

/* Copies n pixels, leaving the destination where a pixel is 0. */
static inline void sprite_copy_opaque_(uint16_t *to, const uint16_t *from, int n) {
    int i;
    for (i = 0; i < n; ++i)
        if (from[i] != 0) to[i] = from[i];
}

/* Copies n pixels that are all visible. */
static inline void sprite_copy_(uint16_t *to, const uint16_t *from, int n) {
    int i;
    for (i = 0; i < n; ++i) to[i] = from[i];
}

static inline void sprite_blit_band(uint16_t *band, int fb_width, int band_top, int band_rows, const sprite_image *s,
                                    int x, int y) {
    const int width = s->width, height = s->height;
    int first = 0, last = height; /* sprite rows that land in the band */
    int left = 0, right = width;  /* sprite columns that land on the screen */
    int row;
    if (band == NULL || s == NULL || fb_width <= 0 || band_rows <= 0 || width == 0 || height == 0) return;
    if (y < band_top) first = band_top - y;
    if (y + height > band_top + band_rows) last = band_top + band_rows - y;
    if (x < 0) left = -x;
    if (x + width > fb_width) right = fb_width - x;
    if (first >= last || left >= right) return;

    if (s->form == SPRITE_RAW) {
        if ((uint32_t)width * (uint32_t)height > s->word_count) return;
        for (row = first; row < last; ++row)
            sprite_copy_opaque_(band + (size_t)(y + row - band_top) * (size_t)fb_width + (x + left),
                                s->words + (size_t)row * (size_t)width + left, right - left);
        return;
    }

    {
        const uint16_t *w = s->words, *end = s->words + s->word_count;
        for (row = 0; row < last; ++row) {
            uint16_t *line = row >= first ? band + (size_t)(y + row - band_top) * (size_t)fb_width : NULL;
            int column = 0;
            while (column < width && w < end) {
                const uint16_t head = *w++;
                int n, from, to;
                if (head == 0) { /* a transparent run: nothing to draw */
                    if (w == end) return;
                    column += *w++;
                    continue;
                }
                if ((size_t)(end - w) < (size_t)head) return;
                n = head;
                if (n > width - column) n = width - column; /* a run never crosses its row */
                if (line != NULL) {
                    from = column > left ? column : left;
                    to = column + n < right ? column + n : right;
                    if (from < to) sprite_copy_(line + x + from, w + (from - column), to - from);
                }
                w += head;
                column += n;
            }
        }
    }
}

static inline void sprite_blit(uint16_t *fb, int fb_width, int fb_height, const sprite_image *s, int x, int y) {
    sprite_blit_band(fb, fb_width, 0, fb_height, s, x, y);
}

#endif /* SPRITE_BLIT_H */
