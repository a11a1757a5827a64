// The PCX decoder on any bytes, into a buffer of exactly the picture
// capacity, under both pixel layouts; every picture it accepts is checked
// against a plain byte-at-a-time decoder of the same rules. The same file
// read in pieces (of a size its last byte chooses) and row by row must give
// the same answer and the same pixels.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/limits.h"
#include "formats/pcx.h"

namespace {

// The rules written as plainly as possible: runs carry over plane lines and
// rows, padding beyond the width is dropped, data must cover every row. A
// header of 1 plane of 8 bits with the palette's mark 769 bytes from the end
// is one plane of indices into that palette.
bool referenceDecode(const uint8_t* data, std::size_t size, PixelFormat format, std::vector<Pixel16>& out) {
    const int width = int16_t(int16_t(data[8] | (data[9] << 8)) + 1);
    const int height = int16_t(int16_t(data[10] | (data[11] << 8)) + 1);
    const std::size_t line = std::max<std::size_t>(std::size_t(data[66] | (data[67] << 8)), std::size_t(width));
    const bool palette = size >= 128 + 769 && data[65] == 1 && data[3] == 8 && data[size - 769] == 12;
    const uint8_t* colours = data + size - 768;
    if (palette) size -= 769;
    std::vector<uint8_t> row((palette ? 1 : 3) * line);
    std::size_t p = 128, pending = 0;
    uint8_t value = 0;
    out.clear();
    for (int y = 0; y < height; ++y) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (pending == 0) {
                if (p >= size) return false;
                const uint8_t code = data[p++];
                if (code > 192) {
                    if (p >= size) return false;
                    value = data[p++];
                    pending = code - 192u;
                } else {
                    value = code;
                    pending = 1;
                }
            }
            row[i] = value;
            --pending;
        }
        for (std::size_t x = 0; x < std::size_t(width); ++x) {
            const std::size_t entry = 3u * row[x];
            out.push_back(palette ? fromRgb888(format, colours[entry], colours[entry + 1], colours[entry + 2])
                                  : fromRgb888(format, row[x], row[line + x], row[2 * line + x]));
        }
    }
    return true;
}

// decodePcxInPieces and decodePcxRows against decodePcx's result.
void checkOtherWays(const uint8_t* data, std::size_t size, PixelFormat format, bool ok, const PcxSize& picture,
                    const std::vector<Pixel16>& pixels) {
    const std::size_t count = ok ? std::size_t(picture.width) * std::size_t(picture.height) : 0;
    static std::vector<Pixel16> other(kImageCapacity);
    std::string error;
    const bool palette = size >= 128 + 769 && pcxHasPalette(data, data[size - 769]);
    if (size >= kPcxHeaderSize && !palette) {
        const std::size_t piece = 1 + data[size - 1] % 31;
        std::size_t at = kPcxHeaderSize;
        const PcxBytes more = [&](uint8_t* buffer, std::size_t room) {
            const std::size_t n = std::min({piece, room, size - at});
            std::copy_n(data + at, n, buffer);
            at += n;
            return n;
        };
        PcxSize inPieces;
        if (decodePcxInPieces(data, more, format, other.data(), other.size(), inPieces, error) != ok) __builtin_trap();
        if (ok && !std::equal(pixels.begin(), pixels.begin() + long(count), other.begin())) __builtin_trap();
    }
    std::size_t rows = 0;
    bool same = true;
    const bool byRows = decodePcxRows(
        data, size, format, kImageCapacity, [](int, int) { return true; },
        [&](int y, const Pixel16* row) {
            const std::size_t width = std::size_t(picture.width);
            same = same && ok && std::equal(row, row + width, pixels.begin() + long(std::size_t(y) * width));
            ++rows;
            return true;
        },
        error);
    if (byRows != ok || (ok && (!same || rows != std::size_t(picture.height)))) __builtin_trap();
    // The header check made before memory is taken never refuses a file
    // that decodes.
    PcxSize declared;
    if (ok && checkPcxHeader(readPcxHeader(data), size, palette, kImageCapacity, declared).failed()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static std::vector<Pixel16> pixels(kImageCapacity);
    static std::vector<Pixel16> expected;
    PcxSize picture;
    std::string error;
    for (PixelFormat format : {PixelFormat::Rgb555, PixelFormat::Rgb565}) {
        const bool ok = decodePcx(data, size, format, pixels.data(), pixels.size(), picture, error);
        checkOtherWays(data, size, format, ok, picture, pixels);
        if (!ok) continue;
        const std::size_t count = std::size_t(picture.width) * std::size_t(picture.height);
        if (picture.width < 1 || picture.height < 1 || count > kImageCapacity) __builtin_trap();
        if (!referenceDecode(data, size, format, expected) ||
            !std::equal(expected.begin(), expected.end(), pixels.begin()) || expected.size() != count)
            __builtin_trap();  // the fast decoder disagrees with the plain one
    }
    return 0;
}
