#pragma once
// Objects in a picture: groups of non-zero pixels that touch, sideways or
// diagonally. Zero is the transparent colour of sprites, so it is the
// background here.
#include <vector>

#include "formats/pixel_format.h"

// A group's bounding box, edges inclusive, and how many pixels it has.
struct PixelObject {
    int left = 0, top = 0, right = 0, bottom = 0;
    long pixels = 0;
};

// Every object of a width x height picture, in the order their first pixel
// comes row by row.
std::vector<PixelObject> findObjects(const Pixel16* pixels, int width, int height);

// The bounding box of every object with a pixel inside the box [left,
// right] x [top, bottom] (clipped to the picture); false when none has.
bool objectsTouching(const Pixel16* pixels, int width, int height, int left, int top, int right, int bottom,
                     PixelObject& bounds);

// The bounding box of the non-zero pixels of the same box; false when all
// are zero.
bool nonZeroBounds(const Pixel16* pixels, int width, int height, int left, int top, int right, int bottom,
                   PixelObject& bounds);
