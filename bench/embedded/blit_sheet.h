/* A sheet of sprites in the three forms, for blit_bench.c. */
#ifndef BLIT_SHEET_H
#define BLIT_SHEET_H

#include <stddef.h>

#include "sprite_blit.h"

typedef struct sheet {
    const sprite_image *const *raw;
    const sprite_image *const *run;
    const sprite_image *const *palette;
    size_t count;
    int width, height; /* the largest sprite's */
} sheet;

#endif
