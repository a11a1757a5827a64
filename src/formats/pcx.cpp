#include "formats/pcx.h"

#include <algorithm>
#include <cstring>

namespace {

uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void putU16(std::vector<uint8_t>& out, std::size_t at, unsigned v) {
    out[at] = static_cast<uint8_t>(v & 0xFF);
    out[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

constexpr std::size_t kBytesPerLineOffset = 66;

// Decodes the run-length stream into rows of three plane lines. A run may
// carry past the end of a plane line; its rest continues in the next line,
// as widely used decoders do.
struct RleStream {
    const uint8_t* next;
    const uint8_t* end;
    std::size_t pendingCount = 0;
    uint8_t pendingValue = 0;

    // Fills line[0 .. length); false when the data ends first.
    bool fill(uint8_t* line, std::size_t length) {
        std::size_t pos = 0;
        while (pos < length) {
            if (pendingCount > 0) {
                const std::size_t n = std::min(pendingCount, length - pos);
                std::memset(line + pos, pendingValue, n);
                pos += n;
                pendingCount -= n;
                continue;
            }
            if (next >= end) return false;
            const uint8_t code = *next++;
            if (code > 192) {
                if (next >= end) return false;
                pendingValue = *next++;
                pendingCount = code - 192u;
            } else {
                line[pos++] = code;
            }
        }
        return true;
    }
};

}  // namespace

bool decodePcx(const uint8_t* data, std::size_t size, PixelFormat format, Pixel16* pixels,
               std::size_t capacity, PcxSize& sizeOut, std::string& error) {
    if (size < kPcxHeaderSize) {
        error = "file is " + std::to_string(size) + " bytes, shorter than the 128-byte PCX header";
        return false;
    }
    // Width and height are Xmax + 1 and Ymax + 1 in 16-bit arithmetic.
    const auto width = static_cast<int16_t>(static_cast<int16_t>(readU16(data + 8)) + 1);
    const auto height = static_cast<int16_t>(static_cast<int16_t>(readU16(data + 10)) + 1);
    if (width < 1 || height < 1) {
        error = "picture size " + std::to_string(width) + " x " + std::to_string(height) +
                " has no pixels";
        return false;
    }
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (count > capacity) {
        error = "picture size " + std::to_string(width) + " x " + std::to_string(height) + " is " +
                std::to_string(count) + " pixels, more than the " + std::to_string(capacity) +
                " that fit";
        return false;
    }
    // Plane lines padded beyond the width (BytesPerLine) are decoded and the
    // padding dropped; a smaller BytesPerLine is taken as the width.
    const std::size_t bytesPerLine =
        std::max<std::size_t>(readU16(data + kBytesPerLineOffset), static_cast<std::size_t>(width));
    std::vector<uint8_t> row(3 * bytesPerLine);
    const uint8_t* red = row.data();
    const uint8_t* green = red + bytesPerLine;
    const uint8_t* blue = green + bytesPerLine;

    RleStream stream{data + kPcxHeaderSize, data + size};
    const Rgb888Tables& tables = rgb888Tables(format);
    for (int y = 0; y < height; ++y) {
        if (!stream.fill(row.data(), row.size())) {
            error = "picture data ends in row " + std::to_string(y) + " of " +
                    std::to_string(height);
            return false;
        }
        Pixel16* out = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x)
            out[x] = static_cast<Pixel16>(tables.red[red[x]] | tables.green[green[x]] |
                                          tables.blue[blue[x]]);
    }
    sizeOut = PcxSize{width, height};
    return true;
}

namespace {

void encodeLine(std::vector<uint8_t>& out, const uint8_t* values, std::size_t length) {
    std::size_t x = 0;
    while (x < length) {
        const uint8_t v = values[x];
        std::size_t run = 1;
        while (x + run < length && run < 63 && values[x + run] == v) ++run;
        if (run > 1 || v >= 192) {
            out.push_back(static_cast<uint8_t>(192 + run));
            out.push_back(v);
        } else {
            out.push_back(v);
        }
        x += run;
    }
}

}  // namespace

std::vector<uint8_t> encodePcx(int width, int height, const uint8_t* rgb, bool padToEven) {
    const std::size_t bytesPerLine =
        static_cast<std::size_t>(width) + ((padToEven && (width & 1)) ? 1 : 0);
    std::vector<uint8_t> out(kPcxHeaderSize, 0);
    out[0] = 10;  // manufacturer
    out[1] = 5;   // version 3.0 and later
    out[2] = 1;   // run-length encoding
    out[3] = 8;   // bits per pixel and plane
    putU16(out, 8, static_cast<unsigned>(width - 1));
    putU16(out, 10, static_cast<unsigned>(height - 1));
    putU16(out, 12, 72);
    putU16(out, 14, 72);
    out[65] = 3;  // planes
    putU16(out, kBytesPerLineOffset, static_cast<unsigned>(bytesPerLine));
    putU16(out, 68, 1);  // colour palette
    std::vector<uint8_t> line(bytesPerLine, 0);
    for (int y = 0; y < height; ++y) {
        const uint8_t* rowStart = rgb + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3;
        for (int plane = 0; plane < 3; ++plane) {
            for (int x = 0; x < width; ++x) line[static_cast<std::size_t>(x)] = rowStart[x * 3 + plane];
            encodeLine(out, line.data(), bytesPerLine);
        }
    }
    return out;
}
