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
 *   sprite_blit_flip(fb, fb_width, fb_height, &hero, x, y, SPRITE_FLIP_X);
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
 *   run form (SPRITE_RUN): a row index, then each row as runs that never
 *   cross rows. The index: one word `shift`, then for each row r = k x
 *   2^shift (k = 1, 2 ... while r < height) its first run's offset in words
 *   from the first run of row 0, as two words, the low one first. The runs:
 *     0, n             a transparent run of n pixels
 *     n, p1..pn        n pixels (1 <= n < 0x8000), none of them 0
 *     0x8000 | n, p    n pixels of the colour p (a fill)
 * Pixels are in the display's 565 layout (555 with SPRITE_555), byte-swapped
 * with SPRITE_SWAPPED as SPI panels take them; counts are never swapped.
 */
#ifndef SPRITE_BLIT_H
#define SPRITE_BLIT_H

#include <stddef.h>
#include <stdint.h>

#define SPRITE_RAW 0
#define SPRITE_RUN 1
#define SPRITE_PALETTE 2 /* drawn when SPRITE_BLIT_PALETTE is 1 */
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

/* The framebuffer's layout, set for the whole program before this header
   (as -DSPRITE_BLIT_SWAPPED=1): SPRITE_BLIT_SWAPPED 1 for pixel words kept
   byte-swapped, SPRITE_BLIT_555 1 for the 555 layout; 565, not swapped,
   otherwise. A header made by carray refuses to build against another, and
   a sprite whose flags differ is skipped rather than drawn in wrong
   colours (sprite_blit_mismatch tells). */
#ifndef SPRITE_BLIT_SWAPPED
#define SPRITE_BLIT_SWAPPED 0
#endif
#ifndef SPRITE_BLIT_555
#define SPRITE_BLIT_555 0
#endif
#define SPRITE_BLIT_FLAGS_ ((SPRITE_BLIT_SWAPPED ? SPRITE_SWAPPED : 0) | (SPRITE_BLIT_555 ? SPRITE_555 : 0))

#define SPRITE_FLIP_X 1 /* mirrored across: the sprite's left column drawn rightmost */
#define SPRITE_FLIP_Y 2 /* mirrored down: its top row drawn lowest */

/* The flags (SPRITE_SWAPPED, SPRITE_555) in which the sprite's pixels differ
   from the framebuffer's layout: 0 for a sprite the blitter draws. */
static inline int sprite_blit_mismatch(const sprite_image *s) {
    return s == NULL ? 0 : (s->flags ^ SPRITE_BLIT_FLAGS_) & (SPRITE_SWAPPED | SPRITE_555);
}

/* Copies n pixels, rightwards from `to` (step 1, four at a time) or
   leftwards (-1). */
static inline void sprite_copy_(uint16_t *to, const uint16_t *from, int n, int step) {
    int i;
    if (step < 0) {
        for (i = 0; i < n; ++i) to[-i] = from[i];
        return;
    }
    for (; n >= 4; n -= 4, to += 4, from += 4) to[0] = from[0], to[1] = from[1], to[2] = from[2], to[3] = from[3];
    for (i = 0; i < n; ++i) to[i] = from[i];
}

/* Sets n pixels to one colour, four at a time. */
static inline void sprite_fill_(uint16_t *to, uint16_t colour, int n) {
    int i;
    for (; n >= 4; n -= 4, to += 4) to[0] = colour, to[1] = colour, to[2] = colour, to[3] = colour;
    for (i = 0; i < n; ++i) to[i] = colour;
}

/* The same, leaving the destination as it was where a pixel is 0. */
static inline void sprite_copy_opaque_(uint16_t *to, const uint16_t *from, int n, int step) {
    int i;
    for (i = 0; i < n; ++i)
        if (from[i] != 0) to[i * step] = from[i];
}

#ifndef SPRITE_BLIT_PALETTE
#define SPRITE_BLIT_PALETTE 0
#endif
#if SPRITE_BLIT_PALETTE
/* Byte k of the runs, two a word, the low one first: read as bytes where
   the processor stores words so (Cortex-M, x86, RISC-V), by shifts elsewhere. */
#if defined(__BYTE_ORDER__) && defined(__ORDER_LITTLE_ENDIAN__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define SPRITE_BYTE_(runs, k) ((unsigned)((const unsigned char *)(runs))[k])
#else
#define SPRITE_BYTE_(runs, k) ((unsigned)((runs)[(k) >> 1] >> (((k)&1u) * 8u)) & 0xFFu)
#endif

/* The palette form's rows first .. last - 1 from `runs` (bytes), as the run
   form's are drawn: `index` its row index, `colours` its palette (entry i
   the colour of index i + 1, `count` of them); indices beyond it draw
   nothing. */
static inline void sprite_palette_rows_(const uint16_t *runs, size_t bytes, const uint16_t *index, unsigned header,
                                        const uint16_t *colours, unsigned count, int width, int first, int last,
                                        int from_column, int to_column, uint16_t *to, int step, ptrdiff_t row_step) {
    size_t k = 0;
    int row = 0;
    /* The header word: the row index's shift, and 0x100 for indices of 4
       bits, two a byte (the low one first), in place of 8. */
    const unsigned shift = header & 15u, nibbles = (header >> 8) & 1u, entry = (unsigned)first >> shift;
    if (entry > 0) {
        k = index[2u * entry - 2u] | (uint32_t)index[2u * entry - 1u] << 16;
        row = (int)(entry << shift);
    }
    for (; row < last; ++row) {
        uint16_t *const line = to + (ptrdiff_t)(row - first) * row_step;
        const int shown = row >= first;
        int column = 0;
        while (column < width) {
            unsigned head, n, length;
            int from, until;
            if (k + 2 > bytes) return; /* every run has a head and at least one byte */
            head = SPRITE_BYTE_(runs, k);
            if (head == 0) { /* a transparent run */
                column += (int)SPRITE_BYTE_(runs, k + 1), k += 2;
                continue;
            }
            n = head & 0x7Fu;
            length = head & 0x80u ? 1u : nibbles ? (n + 1u) / 2u : n; /* the bytes after the head */
            if (k + 1 + length > bytes) return;
            if ((int)n > width - column) n = (unsigned)(width - column);
            from = column > from_column ? column : from_column;
            until = column + (int)n < to_column ? column + (int)n : to_column;
            if (shown && from < until) {
                uint16_t *const at = line + (from - from_column) * step;
                const int shown_n = until - from;
                if (head & 0x80u) { /* a fill: mirrored, the same pixels from the other end */
                    const unsigned i = SPRITE_BYTE_(runs, k + 1) - 1u;
                    if (i < count) sprite_fill_(step > 0 ? at : at - (shown_n - 1), colours[i], shown_n);
                } else {
                    const size_t o = (size_t)(from - column); /* the first index shown, in the run */
                    const size_t b = k + 1;
                    int j;
                    if (nibbles) {
                        for (j = 0; j < shown_n; ++j) {
                            const size_t x = o + (size_t)j;
                            const unsigned i = (SPRITE_BYTE_(runs, b + (x >> 1)) >> ((x & 1u) * 4u) & 15u) - 1u;
                            if (i < count) at[j * step] = colours[i];
                        }
                    } else {
                        for (j = 0; j < shown_n; ++j) {
                            const unsigned i = SPRITE_BYTE_(runs, b + o + (size_t)j) - 1u;
                            if (i < count) at[j * step] = colours[i];
                        }
                    }
                }
            }
            k += 1u + length;
            column += (int)n;
        }
    }
}
#endif

/* Draws the sprite at (x, y) into the band, mirrored as `flip` says
   (SPRITE_FLIP_X, SPRITE_FLIP_Y, both, or 0). */
static inline void sprite_blit_band_flip(uint16_t *band, int fb_width, int band_top, int band_rows,
                                         const sprite_image *s, int x, int y, int flip) {
    /* The clipping is done in long long, where no sum or difference of two
       ints can overflow, so that any coordinates are safe. */
    long long top, bottom, left, right; /* what the band shows of the sprite's box */
    int width, height, row, first, last, from_column, to_column, step;
    ptrdiff_t row_step; /* as wide as any buffer's size: never overflows */
    uint16_t *to;
    if (band == NULL || s == NULL || s->words == NULL || fb_width <= 0 || band_rows <= 0 || sprite_blit_mismatch(s))
        return;
    width = s->width, height = s->height;
    top = y, bottom = (long long)y + height, left = x, right = (long long)x + width;
    if (top < band_top) top = band_top;
    if (bottom > (long long)band_top + band_rows) bottom = (long long)band_top + band_rows;
    if (left < 0) left = 0;
    if (right > fb_width) right = fb_width;
    if (top >= bottom || left >= right) return;
    /* The box's rows first .. last - 1 and columns from_column ..
       to_column - 1 are shown, its pixel (from_column, first) at `to`. */
    to = band + (size_t)(top - band_top) * (size_t)fb_width + (size_t)left;
    first = (int)(top - y), last = (int)(bottom - y);
    from_column = (int)(left - x), to_column = (int)(right - x);
    /* Mirrored, the sprite's pixel (c, r) lands at the box's (width - 1 - c,
       height - 1 - r): its columns and rows shown are the mirror of the
       box's, the first of them at the other end, drawn the other way. */
    step = 1, row_step = fb_width;
    if (flip & SPRITE_FLIP_X) {
        const int c = from_column;
        to += to_column - c - 1, step = -1;
        from_column = width - to_column, to_column = width - c;
    }
    if (flip & SPRITE_FLIP_Y) {
        const int r = first;
        to += (size_t)(last - r - 1) * (size_t)fb_width, row_step = -(ptrdiff_t)fb_width;
        first = height - last, last = height - r;
    }
    /* 0 <= first < last <= height, 0 <= from_column < to_column <= width:
       the sprite's rows and columns shown, its pixel (from_column, first) at
       `to`, the next pixel of a row `step` on, the next row `row_step`. */

    if (s->form == SPRITE_RAW) {
        const uint16_t *from;
        const int rows = last - first, n = to_column - from_column;
        if ((uint32_t)width * (uint32_t)height > s->word_count) return;
        from = s->words + (size_t)first * (size_t)width + (size_t)from_column;
        for (row = 0; row < rows; ++row)
            sprite_copy_opaque_(to + (ptrdiff_t)row * row_step, from + (size_t)row * (size_t)width, n, step);
        return;
    }
#if SPRITE_BLIT_PALETTE
    if (s->form == SPRITE_PALETTE) {
        /* The header: the row index's shift, the palette's size, the
           palette, the row index; then the runs as bytes. */
        const uint16_t *w = s->words, *end = s->words + s->word_count;
        unsigned header, count, entries;
        if (end - w < 2) return;
        header = w[0], count = w[1], w += 2;
        entries = (unsigned)(height - 1) >> (header & 15u);
        if ((size_t)(end - w) < (size_t)count + 2u * entries) return;
        sprite_palette_rows_(w + count + 2u * entries, 2u * (size_t)(end - w - count - 2u * entries), w + count, header,
                             w, count, width, first, last, from_column, to_column, to, step, row_step);
        return;
    }
#endif
    if (s->form != SPRITE_RUN) return;

    {
        const uint16_t *w = s->words, *end = s->words + s->word_count, *index;
        unsigned shift, entries, entry;
        /* The row index: the offset from the runs' start of every
           2^shift-th row, so that the walk starts at most 2^shift - 1 rows
           above the first row shown. */
        if (w == end) return;
        shift = *w++ & 15u;
        entries = (unsigned)(height - 1) >> shift;
        if ((size_t)(end - w) < 2u * (size_t)entries) return;
        index = w, w += 2u * entries;
        entry = (unsigned)first >> shift, row = 0;
        if (entry > 0) {
            const uint32_t offset = index[2u * entry - 2u] | (uint32_t)index[2u * entry - 1u] << 16;
            if (offset > (size_t)(end - w)) return;
            w += offset, row = (int)(entry << shift);
        }
        /* The rows above the first shown are walked over, their runs only
           counted. */
        for (; row < first; ++row) {
            int column = 0;
            while (column < width) {
                unsigned head, length;
                if (w == end) return;
                head = *w++;
                if (head == 0) {
                    if (w == end) return;
                    column += *w++;
                    continue;
                }
                length = head & 0x8000u ? 1u : head;
                if ((size_t)(end - w) < length) return;
                w += length, column += (int)(head & 0x7FFFu);
            }
        }
        for (; row < last; ++row) {
            uint16_t *const line = to + (ptrdiff_t)(row - first) * row_step;
            int column = 0;
            while (column < width && w < end) {
                const unsigned head = *w++;
                unsigned length; /* the words after the head */
                int n, from, until;
                if (head == 0) { /* a transparent run: nothing to draw */
                    if (w == end) return;
                    column += *w++;
                    continue;
                }
                length = head & 0x8000u ? 1u : head;
                if ((size_t)(end - w) < length) return;
                n = (int)(head & 0x7FFFu);
                if (n > width - column) n = width - column; /* a run never crosses its row */
                from = column > from_column ? column : from_column;
                until = column + n < to_column ? column + n : to_column;
                if (from < until) {
                    uint16_t *const at = line + (from - from_column) * step;
                    if (head & 0x8000u) /* a fill: mirrored, the same pixels from the other end */
                        sprite_fill_(step > 0 ? at : at - (until - from - 1), *w, until - from);
                    else
                        sprite_copy_(at, w + (from - column), until - from, step);
                }
                w += length;
                column += n;
            }
        }
    }
}

static inline void sprite_blit_band(uint16_t *band, int fb_width, int band_top, int band_rows, const sprite_image *s,
                                    int x, int y) {
    sprite_blit_band_flip(band, fb_width, band_top, band_rows, s, x, y, 0);
}

static inline void sprite_blit(uint16_t *fb, int fb_width, int fb_height, const sprite_image *s, int x, int y) {
    sprite_blit_band_flip(fb, fb_width, 0, fb_height, s, x, y, 0);
}

static inline void sprite_blit_flip(uint16_t *fb, int fb_width, int fb_height, const sprite_image *s, int x, int y,
                                    int flip) {
    sprite_blit_band_flip(fb, fb_width, 0, fb_height, s, x, y, flip);
}

#endif /* SPRITE_BLIT_H */
