#pragma once
// What a PNG's pixels are, from the chunks before its image data: the
// header (IHDR), the palette (PLTE) and the transparent colour or the
// palette's alphas (tRNS). And a scanline of them, unfiltered, as 8-bit
// straight RGBA the way libpng and libspng give it: 16-bit samples cut to
// their high byte, samples of fewer than 8 bits repeated to fill 8, a
// palette index past the palette opaque black.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sprtool_codecs/png_chunks.h"

struct PngFormat {
    uint32_t width = 0;
    uint32_t height = 0;
    int bitDepth = 0;
    int colourType = 0;  // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    bool interlaced = false;
    uint8_t palette[256][4] = {};  // RGBA
    int paletteSize = 0;
    bool transparency = false;  // a tRNS chunk that applies was read
    uint16_t transparent[3] = {};
};

// Reads the chunks from the IHDR the reader stands on to the first IDAT
// (file.chunk then). Critical chunks must pass their CRC check; an
// ancillary one that fails it or does not fit the picture is skipped, as
// libpng does.
bool readPngFormat(PngChunkReader& file, PngFormat& format, std::string& error);

bool hasAlpha(const PngFormat& format);
// The bytes of a scanline `width` pixels wide, after its filter byte, and
// the bytes of a whole pixel (at least 1), which the filters step by.
std::size_t scanlineBytes(const PngFormat& format, uint32_t width);
std::size_t pixelStride(const PngFormat& format);

// `width` pixels of an unfiltered scanline as RGBA.
void scanlineToRgba(const PngFormat& format, const uint8_t* line, uint32_t width, uint8_t* rgba);
