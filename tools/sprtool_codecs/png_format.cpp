/*
 * Turns the chunks ahead of a PNG's image data into a PngFormat, then uses it to turn unfiltered
 * scanlines into 8-bit RGBA. readPngFormat takes the header first, because the palette and
 * transparency checks depend on its colour type and depth, and walks the chunks until it stands on
 * the first IDAT. Whatever the header check lets through is what the size helpers and
 * scanlineToRgba rely on: they test neither colour type nor depth again. No state is kept between
 * scanlines, so passes of different widths can share one PngFormat.
 */
#include "sprtool_codecs/png_format.h"

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define SPRTOOL_RGB_SSSE3 1
#endif

namespace {

#if SPRTOOL_RGB_SSSE3
// Four pixels a step: 16 bytes loaded for the 12 used, so the loop stops
// while at least 16 remain in the line.
__attribute__((target("ssse3"))) uint32_t rgbToRgbaSsse3(const uint8_t* line, uint32_t width, uint8_t* rgba) {
    // An index of -1 makes the shuffle write a zero byte, which leaves each alpha empty for
    // `opaque` to fill by OR. In a little-endian lane 0xFF000000 sets the fourth byte, the alpha.
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    uint32_t x = 0;
    // Six pixels left are 18 bytes, enough for the load; five would be only 15. At width 10 the
    // steps start at 0 and 4, and pixels 8 and 9 are left over.
    for (; x + 6 <= width; x += 4) {
        const __m128i rgb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + 3 * std::size_t{x}));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rgba + 4 * std::size_t{x}),
                         _mm_or_si128(_mm_shuffle_epi8(rgb, spread), opaque));
    }
    // The count of pixels done, from which the caller goes on one by one.
    return x;
}
#endif

// Opaque RGB, the most common kind of sheet.
void rgbToRgba(const uint8_t* line, uint32_t width, uint8_t* rgba) {
    uint32_t x = 0;
#if SPRTOOL_RGB_SSSE3
    // Asked of the processor once and kept. The function above is built for SSSE3 by its own
    // attribute, so it may only be called after this test.
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) x = rgbToRgbaSsse3(line, width, rgba);
#endif
    // Finishes the last few pixels after the SSSE3 loop, or does the whole row where that loop did
    // not run.
    for (; x < width; ++x) {
        const uint8_t* p = line + 3 * std::size_t{x};
        uint8_t* out = rgba + 4 * std::size_t{x};
        out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = 255;
    }
}

// Each byte is widened to unsigned before its shift: as a plain int, a first byte of 128 or more
// would be shifted into the sign bit.
uint32_t bigEndian32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

uint16_t bigEndian16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// Samples per pixel. Grey and palette pictures share the default, since a palette index is a
// single sample.
int channels(const PngFormat& format) {
    switch (format.colourType) {
        case 2: return 3;
        case 4: return 2;
        case 6: return 4;
        default: return 1;
    }
}

// Also turns away unknown colour types, so that the shifts by bitDepth and the switch in
// scanlineToRgba meet only pairs listed here.
bool depthFits(int colourType, int depth) {
    switch (colourType) {
        case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:
        case 4:
        case 6: return depth == 8 || depth == 16;
        default: return false;
    }
}

bool readHeader(PngChunkReader& file, PngFormat& format, std::string& error) {
    // The length is settled before the data is read, so the fixed offsets up to data[12] stay
    // inside the chunk.
    if (!isChunk(file.chunk, "IHDR") || file.chunk.length != 13) {
        error = "its first chunk is not a header (IHDR) of 13 bytes";
        return false;
    }
    const uint8_t* data = nullptr;
    if (!checkedChunkData(file, data, error)) return false;
    format.width = bigEndian32(data);
    format.height = bigEndian32(data + 4);
    format.bitDepth = data[8];
    format.colourType = data[9];
    format.interlaced = data[12] == 1;
    // PNG caps both sides at 2^31 - 1, which also lets them be cast to int without turning
    // negative.
    if (format.width == 0 || format.height == 0 || format.width > 0x7FFFFFFF || format.height > 0x7FFFFFFF) {
        error =
            "its header (IHDR) gives a size of " + std::to_string(format.width) + " x " + std::to_string(format.height);
        return false;
    }
    if (!depthFits(format.colourType, format.bitDepth)) {
        error = "its header (IHDR) gives colour type " + std::to_string(format.colourType) + " at " +
                std::to_string(format.bitDepth) + " bits, which PNG does not have";
        return false;
    }
    if (data[10] != 0 || data[11] != 0 || data[12] > 1) {
        error = "its header (IHDR) asks for a compression, filter or interlace method PNG does not have";
        return false;
    }
    return true;
}

bool readPalette(PngChunkReader& file, PngFormat& format, std::string& error) {
    const uint32_t length = file.chunk.length;
    // An indexed picture may not have more entries than its depth can address: at 2 bits, 4
    // entries or 12 bytes. Refusing length 0 lets a paletteSize of 0 mean that no palette was
    // read.
    if (length == 0 || length % 3 != 0 || length > 3 * 256 ||
        (format.colourType == 3 && length / 3 > (1u << format.bitDepth))) {
        error = "its palette (PLTE) of " + std::to_string(length) + " bytes does not fit the picture";
        return false;
    }
    const uint8_t* data = nullptr;
    if (!checkedChunkData(file, data, error)) return false;
    format.paletteSize = static_cast<int>(length / 3);
    // Copies three bytes an entry and leaves the fourth, the alpha, at the 255 readPngFormat put
    // there.
    for (int i = 0; i < format.paletteSize; ++i) std::memcpy(format.palette[i], data + 3 * i, 3);
    return true;
}

// A tRNS chunk that does not fit the picture, or fails its CRC check, is
// skipped as libpng skips it.
bool readTransparency(PngChunkReader& file, PngFormat& format, std::string& error) {
    const uint32_t length = file.chunk.length;
    const int type = format.colourType;
    // For an indexed picture the palette has to come first: until then paletteSize is 0 and no
    // length fits. Types 4 and 6 carry their own alpha, so nothing fits them.
    const bool fits = (type == 0 && length == 2) || (type == 2 && length == 6) ||
                      (type == 3 && length >= 1 && length <= static_cast<uint32_t>(format.paletteSize));
    if (!fits || format.transparency) return true;
    const uint8_t* data = nullptr;
    bool crcRight = false;
    // A false return means the data could not be had at all; a wrong CRC comes back through
    // crcRight and costs only this chunk.
    if (!chunkData(file, data, crcRight, error)) return false;
    if (!crcRight) return true;
    format.transparency = true;
    if (type == 3) {
        // The chunk may be shorter than the palette; the entries it does not reach stay opaque.
        for (uint32_t i = 0; i < length; ++i) format.palette[i][3] = data[i];
        return true;
    }
    // Only the low bits of a sample a picture of fewer bits can hold count.
    const auto mask = static_cast<uint16_t>(format.bitDepth == 16 ? 0xFFFFu : (1u << format.bitDepth) - 1u);
    // One sample for grey, three for RGB. At 4 bits the mask is 15, so a stored 0x0123 becomes 3.
    for (uint32_t i = 0; i < length / 2; ++i)
        format.transparent[i] = static_cast<uint16_t>(bigEndian16(data + 2 * i) & mask);
    return true;
}

}  // namespace

bool readPngFormat(PngChunkReader& file, PngFormat& format, std::string& error) {
    if (!readHeader(file, format, error)) return false;
    // Done for all 256 entries before any chunk is read, so an index past the palette finds opaque
    // black and PLTE and tRNS need only overwrite their own part.
    for (auto& entry : format.palette) entry[0] = entry[1] = entry[2] = 0, entry[3] = 255;
    for (;;) {
        if (!nextChunk(file, error)) return false;
        const PngChunk& chunk = file.chunk;
        // Leaves the loop with the reader still on this chunk, where the reading of the image data
        // begins.
        if (isChunk(chunk, "IDAT")) break;
        if (isChunk(chunk, "IEND")) {
            error = "it has no image data (IDAT chunk)";
            return false;
        }
        if (isChunk(chunk, "PLTE")) {
            if (format.paletteSize > 0) {
                error = "it has two palettes (PLTE)";
                return false;
            }
            // A grey picture's palette is skipped, as libpng skips it; an RGB
            // picture's is only a suggestion for screens of few colours.
            if (format.colourType != 3) continue;
            if (!readPalette(file, format, error)) return false;
        } else if (isChunk(chunk, "tRNS")) {
            if (!readTransparency(file, format, error)) return false;
        } else if (isCritical(chunk)) {
            error = "it holds a chunk that must be understood to decode it and is not: the " + describeChunk(chunk);
            return false;
        }
    }
    // Can only be judged here, as the palette may come anywhere between the header and the first
    // IDAT.
    if (format.colourType == 3 && format.paletteSize == 0) {
        error = "it is a picture of palette indices without a palette (PLTE)";
        return false;
    }
    return true;
}

// A tRNS chunk that was accepted counts even if every alpha in it is 255; the pixels are not
// looked at.
bool hasAlpha(const PngFormat& format) {
    return format.colourType == 4 || format.colourType == 6 || format.transparency;
}

// Rounded up to whole bytes: 5 pixels of 2 bits are 10 bits, so 2 bytes. The width is passed in
// because the passes of an interlaced picture are narrower than format.width.
std::size_t scanlineBytes(const PngFormat& format, uint32_t width) {
    const std::size_t bits = std::size_t{width} * static_cast<std::size_t>(channels(format) * format.bitDepth);
    return (bits + 7) / 8;
}

// 16-bit RGB gives 6. Pixels smaller than a byte give 1, so the filters then work from byte to
// byte, not pixel to pixel.
std::size_t pixelStride(const PngFormat& format) {
    const int bits = channels(format) * format.bitDepth;
    return bits < 8 ? 1 : static_cast<std::size_t>(bits / 8);
}

void scanlineToRgba(const PngFormat& format, const uint8_t* line, uint32_t width, uint8_t* rgba) {
    const bool keyed = format.transparency;
    const uint16_t* key = format.transparent;
    const int depth = format.bitDepth;
    uint8_t* out = rgba;
    // Colour type and depth in one number: 208 is RGB at 8 bits, 16 is grey at 16. Grey at 8 bits
    // or fewer and palettes below 8 bits go on to the loop at the end.
    switch (format.colourType * 100 + depth) {
        case 608: std::memcpy(rgba, line, std::size_t{width} * 4); return;
        case 616:
            for (uint32_t x = 0; x < width; ++x, out += 4)
                for (int c = 0; c < 4; ++c) out[c] = line[8 * x + 2 * static_cast<uint32_t>(c)];
            return;
        case 208:
            if (!keyed) {
                rgbToRgba(line, width, rgba);
                return;
            }
            for (uint32_t x = 0; x < width; ++x, out += 4) {
                const uint8_t* p = line + 3 * x;
                out[0] = p[0], out[1] = p[1], out[2] = p[2];
                out[3] = keyed && p[0] == key[0] && p[1] == key[1] && p[2] == key[2] ? 0 : 255;
            }
            return;
        case 216:
            for (uint32_t x = 0; x < width; ++x, out += 4) {
                const uint8_t* p = line + 6 * x;
                out[0] = p[0], out[1] = p[2], out[2] = p[4];
                // Compares all 16 bits although only the high bytes are kept: with a key of
                // 0x1234, a sample of 0x1235 also comes out as 0x12 but stays opaque.
                const bool clear =
                    keyed && bigEndian16(p) == key[0] && bigEndian16(p + 2) == key[1] && bigEndian16(p + 4) == key[2];
                out[3] = clear ? 0 : 255;
            }
            return;
        case 408:
            for (uint32_t x = 0; x < width; ++x, out += 4)
                out[0] = out[1] = out[2] = line[2 * x], out[3] = line[2 * x + 1];
            return;
        case 416:
            for (uint32_t x = 0; x < width; ++x, out += 4)
                out[0] = out[1] = out[2] = line[4 * x], out[3] = line[4 * x + 2];
            return;
        case 16:
            for (uint32_t x = 0; x < width; ++x, out += 4) {
                out[0] = out[1] = out[2] = line[2 * x];
                out[3] = keyed && bigEndian16(line + 2 * x) == key[0] ? 0 : 255;
            }
            return;
        case 308:
            // Any byte is a valid index, since the table has 256 entries whatever paletteSize
            // says.
            for (uint32_t x = 0; x < width; ++x, out += 4) std::memcpy(out, format.palette[line[x]], 4);
            return;
        default: break;
    }
    // Samples of 1, 2, 4 and 8 bits, packed from the high bits of each byte.
    const unsigned mask = (1u << depth) - 1;
    const unsigned scale = 255 / mask;  // repeats the bits: 1 -> 255, 10b -> 10101010b
    for (uint32_t x = 0; x < width; ++x, out += 4) {
        const std::size_t bit = std::size_t{x} * static_cast<std::size_t>(depth);
        // At 2 bits, pixel 5 starts at bit 10: byte 1, bit 2 from the top, so the byte is shifted
        // right by 8 - 2 - 2 = 4.
        const unsigned sample = (line[bit / 8] >> (8 - depth - static_cast<int>(bit % 8))) & mask;
        if (format.colourType == 3) {
            std::memcpy(out, format.palette[sample], 4);
        } else {
            // At 4 bits the scale is 17, so 10 becomes 170 (0xAA). The key below is compared with
            // the sample before scaling, as tRNS stores it in the picture's own depth.
            out[0] = out[1] = out[2] = static_cast<uint8_t>(sample * scale);
            out[3] = keyed && sample == key[0] ? 0 : 255;
        }
    }
}
