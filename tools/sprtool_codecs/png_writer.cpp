#include "sprtool_codecs/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace image_files {
namespace {

constexpr std::size_t kChannels = 4;
constexpr std::size_t kIdatChunkBytes = std::size_t{64} << 10;

void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void putChunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, std::size_t size) {
    putU32(out, static_cast<uint32_t>(size));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size > 0) out.insert(out.end(), data, data + size);
    putU32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(size + 4))));
}

uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// The row filtered each of the five ways; the one whose bytes, taken as
// signed, sum smallest in magnitude is kept, after its filter byte.
void filterRow(const uint8_t* row, const uint8_t* above, std::size_t bytes, std::vector<uint8_t>& out,
               std::array<std::vector<uint8_t>, 5>& trial) {
    std::size_t bestSum = SIZE_MAX;
    int best = 0;
    for (int filter = 0; filter < 5; ++filter) {
        std::vector<uint8_t>& t = trial[static_cast<std::size_t>(filter)];
        t.resize(bytes);
        std::size_t sum = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            const int a = i >= kChannels ? row[i - kChannels] : 0, b = above != nullptr ? above[i] : 0;
            const int c = i >= kChannels && above != nullptr ? above[i - kChannels] : 0;
            int predicted = 0;
            switch (filter) {
                case 1: predicted = a; break;
                case 2: predicted = b; break;
                case 3: predicted = (a + b) / 2; break;
                case 4: predicted = paeth(a, b, c); break;
                default: break;
            }
            const auto v = static_cast<uint8_t>(row[i] - predicted);
            t[i] = v;
            sum += v < 128 ? v : 256u - v;
        }
        if (sum < bestSum) bestSum = sum, best = filter;
    }
    out.push_back(static_cast<uint8_t>(best));
    out.insert(out.end(), trial[static_cast<std::size_t>(best)].begin(), trial[static_cast<std::size_t>(best)].end());
}

}  // namespace

bool writeRgbaPng(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& png, std::string& error) {
    if (width < 1 || height < 1) {
        error = "a picture without pixels cannot be written as PNG";
        return false;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * kChannels;
    std::vector<uint8_t> filtered;
    filtered.reserve((rowBytes + 1) * static_cast<std::size_t>(height));
    std::array<std::vector<uint8_t>, 5> trial;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = rgba + static_cast<std::size_t>(y) * rowBytes;
        filterRow(row, y > 0 ? row - rowBytes : nullptr, rowBytes, filtered, trial);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(filtered.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, filtered.data(), static_cast<uLong>(filtered.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK) {
        error = "cannot compress the PNG's pixels";
        return false;
    }
    png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png.reserve(8 + 25 + packedSize + (packedSize / kIdatChunkBytes + 1) * 12 + 12);
    std::vector<uint8_t> header;
    putU32(header, static_cast<uint32_t>(width));
    putU32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
    putChunk(png, "IHDR", header.data(), header.size());
    // In chunks of 64 KiB, as Pillow writes them: a reader checks each
    // chunk's CRC before it uses the chunk, so one chunk for the whole
    // picture would have to be held whole.
    for (std::size_t at = 0; at < packedSize; at += kIdatChunkBytes)
        putChunk(png, "IDAT", packed.data() + at, std::min<std::size_t>(kIdatChunkBytes, packedSize - at));
    putChunk(png, "IEND", nullptr, 0);
    return true;
}

}  // namespace image_files
