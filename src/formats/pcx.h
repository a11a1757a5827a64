#pragma once
// The 24-bit, three-plane, run-length coded form of PCX pictures.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/pixel_format.h"

constexpr std::size_t kPcxHeaderSize = 128;

struct PcxSize {
    int16_t width = 0;
    int16_t height = 0;
};

// Decodes a whole PCX file held in memory into `pixels` (capacity entries,
// row-major, width pixels per row). On failure returns false with the reason
// in `error`; `pixels` may then hold a partial picture and must not be used.
bool decodePcx(const uint8_t* data, std::size_t size, PixelFormat format, Pixel16* pixels,
               std::size_t capacity, PcxSize& size_out, std::string& error);

// Encodes width x height pixels of interleaved 8-bit (r, g, b) as 24-bit RLE
// PCX. Runs never cross a plane line and are at most 63 long; any value of
// 192 or more is written as a run, so every PCX reader takes the file alike.
// With padToEven, odd widths get one padding byte per plane line, as the
// format's BytesPerLine asks; without it plane lines are exactly the width.
std::vector<uint8_t> encodePcx(int width, int height, const uint8_t* rgb, bool padToEven = false);
