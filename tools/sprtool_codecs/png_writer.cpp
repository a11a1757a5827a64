#include "sprtool_codecs/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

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

// zlib's stream, ended on every way out.
struct Deflater {
    z_stream stream{};
    int status = deflateInit(&stream, kZlibLevel);
    Deflater() = default;
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    ~Deflater() {
        if (status == Z_OK) deflateEnd(&stream);
    }
};

// Hands zlib what `stream` holds and puts what comes out into `png` as IDAT
// chunks of kIdatChunkBytes, each as soon as it is full; with Z_FINISH the
// last, shorter one too.
void pour(z_stream& stream, int flush, std::vector<uint8_t>& chunk, std::vector<uint8_t>& png) {
    for (;;) {
        const int result = deflate(&stream, flush);
        if (stream.avail_out == 0) {
            putChunk(png, "IDAT", chunk.data(), chunk.size());
            stream.next_out = chunk.data();
            stream.avail_out = static_cast<uInt>(chunk.size());
            continue;
        }
        if (flush != Z_FINISH) return;  // room left: every input byte was taken
        if (result == Z_STREAM_END) break;
    }
    const std::size_t rest = chunk.size() - stream.avail_out;
    if (rest > 0) putChunk(png, "IDAT", chunk.data(), rest);
}

}  // namespace

// Each row is filtered and deflated as it comes, so that the writer holds
// the picture once and not twice more, filtered and compressed (a page of
// 16384 x 16384 is 1 GiB each time). zlib's output does not depend on how
// its input is handed over, so the bytes are those of one call on the
// whole.
bool writeRgbaPng(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& png, std::string& error) {
    if (width < 1 || height < 1) {
        error = "a picture without pixels cannot be written as PNG";
        return false;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * kChannels;
    if (rowBytes >= std::numeric_limits<uInt>::max()) {
        error = "a row of " + std::to_string(width) + " pixels is longer than zlib takes at once";
        return false;
    }
    Deflater deflater;
    if (deflater.status == Z_MEM_ERROR) throw std::bad_alloc();
    if (deflater.status != Z_OK) {
        error = "cannot compress the PNG's pixels";
        return false;
    }
    png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putU32(header, static_cast<uint32_t>(width));
    putU32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
    putChunk(png, "IHDR", header.data(), header.size());
    // In chunks of 64 KiB, as Pillow writes them: a reader checks each
    // chunk's CRC before it uses the chunk, so one chunk for the whole
    // picture would have to be held whole.
    std::vector<uint8_t> chunk(kIdatChunkBytes), filtered;
    filtered.reserve(rowBytes + 1);
    const std::vector<uint8_t> zeros(rowBytes, 0);
    z_stream& stream = deflater.stream;
    stream.next_out = chunk.data();
    stream.avail_out = static_cast<uInt>(chunk.size());
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = rgba + static_cast<std::size_t>(y) * rowBytes;
        filtered.clear();
        filterRow(row, y > 0 ? row - rowBytes : zeros.data(), rowBytes, filtered);
        stream.next_in = filtered.data();
        stream.avail_in = static_cast<uInt>(filtered.size());
        pour(stream, Z_NO_FLUSH, chunk, png);
    }
    pour(stream, Z_FINISH, chunk, png);
    putChunk(png, "IEND", nullptr, 0);
    return true;
}

}  // namespace image_files
