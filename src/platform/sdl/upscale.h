#pragma once
// Nearest-neighbour scaling of the 640 x 480 frame onto a 32-bit window
// surface: each frame pixel becomes a block of window pixels, converted
// through a table from the 16-bit layout to the window's.
#include <cstdint>
#include <vector>

namespace platform::sdl {

struct Placement {
    int left = 0, top = 0, width = 0, height = 0;  // the frame's rectangle on the surface
};

// Integer scale where the frame fits, letterboxed and centred; a smaller
// surface gets the frame shrunk to fit, keeping its shape.
Placement placeFrame(int surfaceWidth, int surfaceHeight);

// How 16-bit pixels become surface pixels: through a table, or, for a
// surface laid out as 0xAARRGGBB, computed eight at a time with SIMD
// (the same values as widenToArgb gives) at twice the frame's size.
enum class Widening { Table, Rgb565ToArgb, Rgb555ToArgb };

// Each channel widened to 8 bits by repeating its top bits, placed as
// 0xAARRGGBB with the given alpha byte bits.
uint32_t widenToArgb(uint16_t pixel, bool layoutIs555, uint32_t alphaBits);

struct Upscaler {
    Placement placement;
    Widening widening = Widening::Table;
    uint32_t alphaBits = 0;         // or'ed into every pixel the SIMD way makes
    std::vector<int> sourceColumn;  // for each surface column of the frame
    std::vector<int> firstRow;      // surface row where frame row r begins, 481 entries
    std::vector<int> firstColumn;   // surface column where frame column c begins, 641 entries
};

// A block of frame pixels, [left, right) x [top, bottom).
struct FrameRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const FrameRect&) const = default;
};
// A rectangle of surface pixels: position and size.
struct SurfaceRect {
    int x = 0, y = 0, width = 0, height = 0;
};

Upscaler makeUpscaler(const Placement& placement);

// Writes frame rows [rowBegin, rowEnd) of `frame` (640 wide) onto the
// surface (pitch in bytes) through `table` (a surface pixel per 16-bit value).
void upscaleRows(const Upscaler& upscaler, const uint16_t* frame, int rowBegin, int rowEnd, const uint32_t* table,
                 uint8_t* surface, int pitch);
// The same for one block of the frame; the rest of the surface is left as
// it was.
void upscaleBlock(const Upscaler& upscaler, const uint16_t* frame, const FrameRect& block, const uint32_t* table,
                  uint8_t* surface, int pitch);
// Where a block of the frame lands on the surface.
SurfaceRect surfaceRectOf(const Upscaler& upscaler, const FrameRect& block);

}  // namespace platform::sdl
