#pragma once
// Copies of pixel blocks onto the 640 x 480 back buffer, clipped at its
// edges. Each computes its visible rows and columns once.
#include <cstddef>
#include <cstdint>

#include "formats/limits.h"
#include "formats/pixel_format.h"

// A rectangle of screen pixels, [left, right) x [top, bottom).
struct ScreenRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};
constexpr ScreenRect kWholeScreen{0, 0, kFrameWidth, kFrameHeight};

// The part of a width x height block at (left, top) that lies in `clip`:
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
ClippedBlock clipToRect(int left, int top, int width, int height, const ScreenRect& clip);

// Every pixel copied, zero included; only what lies in `clip` is drawn.
void copyOpaque(Pixel16* screen, const Pixel16* source, int sourceStride, int left, int top, int width, int height,
                const ScreenRect& clip = kWholeScreen);
// Zero pixels left out: what lies beneath shows through.
void copyTransparent(Pixel16* screen, const Pixel16* source, int sourceStride, int left, int top, int width, int height,
                     const ScreenRect& clip = kWholeScreen);

// One row of a transparent copy: destination[i] = source[i] where it is not 0.
void copyRowTransparent(Pixel16* destination, const Pixel16* source, std::size_t count);
