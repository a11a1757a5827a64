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

// An object and the column of its first pixel, row by row (that pixel
// lies in its top row).
struct FoundObject {
    PixelObject object;
    int firstX = 0;
};

// Objects found as a picture's rows come, top to bottom: an object is
// finished once a row holds none of its pixels, and is handed on then, so
// that work on it need not wait for the rest of the picture.
class ObjectScan {
public:
    explicit ObjectScan(int width);
    // The next row, `width` pixels.
    void addRow(const Pixel16* row);
    // Every object still growing is finished: the picture has no more rows.
    void finish();
    // The objects finished since the last call, in no particular order.
    std::vector<FoundObject> takeFinished();
    // The highest top of the objects still growing (INT_MAX when none is):
    // no object finished later starts above it, nor above the next row.
    int growingTop() const { return openTop_; }
    int rowsSeen() const { return y_; }

private:
    struct Run {
        int left, right, label;  // columns inclusive
    };
    int width_, y_ = 0, openTop_ = 0;
    std::vector<int> parent_;
    std::vector<FoundObject> labels_, next_;
    std::vector<int> seenInRow_;   // the last row each label was a root of a run in
    std::vector<int> renumbered_;  // each growing root's label in the next row
    std::vector<Run> above_, here_;
    std::vector<FoundObject> finished_;
};

// The order objects' first pixels come in, row by row.
inline bool firstPixelFirst(const FoundObject& a, const FoundObject& b) {
    return a.object.top != b.object.top ? a.object.top < b.object.top : a.firstX < b.firstX;
}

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
