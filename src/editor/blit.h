#pragma once
// Copies of pixel blocks, and the box's outline, onto the 640 x 480 back
// buffer, clipped at its edges. Each computes its visible rows and columns
// once.
#include <cstddef>
#include <cstdint>

#include "formats/limits.h"
#include "formats/pixel_format.h"

// The part of a width x height block at (left, top) that lies on the screen:
// source columns [firstColumn, firstColumn + columns) of rows
// [firstRow, firstRow + rows). Empty when columns or rows is 0.
struct ClippedBlock {
    int firstColumn = 0;
    int firstRow = 0;
    int columns = 0;
    int rows = 0;
    int screenX = 0;
    int screenY = 0;
};
ClippedBlock clipToScreen(int left, int top, int width, int height);

// Every pixel copied, zero included.
void copyOpaque(Pixel16* screen, const Pixel16* source, int sourceStride, int left, int top, int width, int height);
// Zero pixels left out: what lies beneath shows through.
void copyTransparent(Pixel16* screen, const Pixel16* source, int sourceStride, int left, int top, int width,
                     int height);

// One row of a transparent copy: destination[i] = source[i] where it is not 0.
void copyRowTransparent(Pixel16* destination, const Pixel16* source, std::size_t count);

// Top and left edges on the box's first row and column, bottom and right
// edges one pixel outside it; the bottom-right corner is left out.
void drawBoxOutline(Pixel16* screen, int16_t x, int16_t y, int16_t width, int16_t height, Pixel16 colour);
