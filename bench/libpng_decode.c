/* libpng's decode of a PNG alone, to 8-bit RGBA as sprtool decodes, each
   chunk's CRC and the zlib stream's Adler-32 checked as libpng checks them:
   the floor under sprtool's work on a PNG (bench/sheets.sh,
   bench/png_chunks.sh). Exit 1 when the file is refused. */
#include <png.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    FILE* file = argc == 2 ? fopen(argv[1], "rb") : NULL;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    png_infop info = png_create_info_struct(png);
    if (file == NULL || png == NULL || info == NULL || setjmp(png_jmpbuf(png))) return 1;
    png_init_io(png, file);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    png_bytep row = malloc(png_get_rowbytes(png, info));
    if (row == NULL) return 1;
    for (png_uint_32 y = 0; y < png_get_image_height(png, info); ++y) png_read_row(png, row, NULL);
    png_read_end(png, NULL);
    return 0;
}
