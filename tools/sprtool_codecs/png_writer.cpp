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
// zlib's level 4, chosen by bench/png_encode.sh on pack pages and game
// tilesets: against the default (6) it compresses 2.0-2.3x as fast for
// files 1.5-2.5 % larger; 5 gains half the size back at half the speed.
constexpr int kZlibLevel = 4;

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

// A filtered byte's size as the choice counts it: the byte taken as signed.
int magnitude(int filtered) { return std::abs(static_cast<int>(static_cast<int8_t>(static_cast<uint8_t>(filtered)))); }

// The row filtered the way whose bytes, taken as signed, sum smallest in
// magnitude (the first of the five on a tie), after its filter byte. The
// five sums come from one pass over the row, and only the chosen filter's
// bytes are made. `above` is the row before, all zeros for the first.
void filterRow(const uint8_t* row, const uint8_t* above, std::size_t bytes, std::vector<uint8_t>& out) {
    std::array<std::size_t, 5> sums{};
    for (std::size_t i = 0; i < bytes; ++i) {
        const int x = row[i], a = i >= kChannels ? row[i - kChannels] : 0, b = above[i];
        const int c = i >= kChannels ? above[i - kChannels] : 0;
        sums[0] += static_cast<std::size_t>(magnitude(x));
        sums[1] += static_cast<std::size_t>(magnitude(x - a));
        sums[2] += static_cast<std::size_t>(magnitude(x - b));
        sums[3] += static_cast<std::size_t>(magnitude(x - (a + b) / 2));
        sums[4] += static_cast<std::size_t>(magnitude(x - paeth(a, b, c)));
    }
    const int best = static_cast<int>(std::min_element(sums.begin(), sums.end()) - sums.begin());
    out.push_back(static_cast<uint8_t>(best));
    const std::size_t at = out.size();
    out.resize(at + bytes);
    uint8_t* filtered = out.data() + at;
    for (std::size_t i = 0; i < bytes; ++i) {
        const int x = row[i], a = i >= kChannels ? row[i - kChannels] : 0, b = above[i];
        const int c = i >= kChannels ? above[i - kChannels] : 0;
        int predicted = 0;
        switch (best) {
            case 1: predicted = a; break;
            case 2: predicted = b; break;
            case 3: predicted = (a + b) / 2; break;
            case 4: predicted = paeth(a, b, c); break;
            default: break;
        }
        filtered[i] = static_cast<uint8_t>(x - predicted);
    }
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
    const std::vector<uint8_t> zeros(rowBytes, 0);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = rgba + static_cast<std::size_t>(y) * rowBytes;
        filterRow(row, y > 0 ? row - rowBytes : zeros.data(), rowBytes, filtered);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(filtered.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, filtered.data(), static_cast<uLong>(filtered.size()), kZlibLevel) !=
        Z_OK) {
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
