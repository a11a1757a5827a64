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
 * Any int is safe for every coordinate and size: what falls outside the
 * band is clipped, a framebuffer or band of no pixels draws nothing, and so
 * do a NULL framebuffer, sprite or `words`. `word_count` is the length of
 * `words`: a raw-form array shorter than width x height draws nothing, a
 * run-form one is drawn as far as its words go, and a run longer than
 * what is left of its row is cut at the row's end.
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
    /* The clipping is done in long long, where no sum or difference of two
       ints can overflow, so that any coordinates are safe. */
    long long first, last; /* the sprite's rows that land in the band */
    long long left, right; /* its columns that land in the framebuffer */
    int width, height, row;
    uint16_t *to;
    if (band == NULL || s == NULL || s->words == NULL || fb_width <= 0 || band_rows <= 0) return;
    width = s->width, height = s->height;
    first = (long long)band_top - y, last = first + band_rows;
    left = -(long long)x, right = (long long)fb_width - x;
    if (first < 0) first = 0;
    if (last > height) last = height;
    if (left < 0) left = 0;
    if (right > width) right = width;
    if (first >= last || left >= right) return;
    /* 0 <= first < last <= height, 0 <= left < right <= width, and the
       sprite's pixel (left, first) lands inside the band: at `to`. */
    to = band + (size_t)(y + first - band_top) * (size_t)fb_width + (size_t)(x + left);

    if (s->form == SPRITE_RAW) {
        const uint16_t *from;
        const int rows = (int)(last - first), n = (int)(right - left);
        if ((uint32_t)width * (uint32_t)height > s->word_count) return;
        from = s->words + (size_t)first * (size_t)width + (size_t)left;
        for (row = 0; row < rows; ++row)
            sprite_copy_opaque_(to + (size_t)row * (size_t)fb_width, from + (size_t)row * (size_t)width, n);
        return;
    }
    if (s->form != SPRITE_RUN) return;

    {
        const uint16_t *w = s->words, *end = s->words + s->word_count;
        const int top = (int)first, bottom = (int)last;
        int shown_from = 0, shown_to = 0; /* none: the rows above the band are only walked over */
        uint16_t *line = to;
        for (row = 0; row < bottom; ++row) {
            int column = 0;
            if (row > top)
                line += fb_width;
            else if (row == top)
                shown_from = (int)left, shown_to = (int)right;
            while (column < width && w < end) {
                const uint16_t head = *w++;
                int n, from, until;
                if (head == 0) { /* a transparent run: nothing to draw */
                    if (w == end) return;
                    column += *w++;
                    continue;
                }
                if ((size_t)(end - w) < (size_t)head) return;
                n = head;
                if (n > width - column) n = width - column; /* a run never crosses its row */
                from = column > shown_from ? column : shown_from;
                until = column + n < shown_to ? column + n : shown_to;
                if (from < until) sprite_copy_(line + (from - shown_from), w + (from - column), until - from);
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
