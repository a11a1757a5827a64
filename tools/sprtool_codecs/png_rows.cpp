#include "sprtool_codecs/png_rows.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "sprtool_codecs/adler32.h"
#include "sprtool_codecs/png_chunks.h"
#include "sprtool_codecs/png_format.h"
#include "sprtool_codecs/png_unfilter.h"

// When a row may be handed out. Every byte given to the inflater comes
// from an IDAT chunk whose CRC was checked over all of its data first
// (png_chunks.h), so every row, the first as much as the last, is made
// only of checked chunks, and a reader that stops early (a cut stops after
// its box's last row) has used nothing unchecked. The zlib stream's own
// checksum, an Adler-32 of the whole image, can only be known at its end:
// the last row is held until the stream has ended, that checksum matched,
// and the chunks after it were read to the IEND, so that a reader that
// takes every row has the last one only from a file that passed every
// check. An interlaced picture's rows, put together whole first, all wait
// for those checks.

namespace {

// Data past the last row is skipped up to this much before the stream's
// end and its checksum, as libpng skips it; more is refused.
constexpr std::size_t kMostDataPastTheEnd = std::size_t{1} << 20;

struct InflateEnd {
    void operator()(z_stream* stream) const { inflateEnd(stream); }
};

// The image data as one zlib stream over the IDAT chunks. zlib's own check
// is off: the Adler-32 is computed here, over what inflate writes.
struct ImageData {
    PngChunkReader* file = nullptr;
    z_stream stream{};
    std::unique_ptr<z_stream, InflateEnd> open;
    uint32_t adler = 1;
    bool ended = false;
    // The span of chunk data being inflated, and the last bytes of those
    // before it: the stream's last four bytes are its checksum.
    const uint8_t* span = nullptr;
    uint8_t lastBytes[4] = {};
    std::size_t lastCount = 0;
};

bool startImageData(ImageData& data, std::string& error) {
    if (inflateInit(&data.stream) != Z_OK || inflateValidate(&data.stream, 0) != Z_OK) {
        error = "zlib cannot start";
        return false;
    }
    data.open.reset(&data.stream);
    return true;
}

// The last four bytes of the stream read so far.
uint32_t lastFourBytes(const ImageData& data) {
    uint8_t last[8] = {};
    std::memcpy(last, data.lastBytes, data.lastCount);
    const auto taken = static_cast<std::size_t>(data.stream.next_in - data.span);
    const std::size_t fromSpan = std::min<std::size_t>(taken, 4);
    std::memcpy(last + data.lastCount, data.stream.next_in - fromSpan, fromSpan);
    const uint8_t* p = last + std::max<std::size_t>(data.lastCount + fromSpan, 4) - 4;
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

bool feed(ImageData& data, std::string& error) {
    if (data.span != nullptr) {
        const auto taken = static_cast<std::size_t>(data.stream.next_in - data.span);
        for (std::size_t i = taken > 4 ? taken - 4 : 0; i < taken; ++i) {
            if (data.lastCount == 4) std::memmove(data.lastBytes, data.lastBytes + 1, --data.lastCount);
            data.lastBytes[data.lastCount++] = data.span[i];
        }
    }
    const uint8_t* next = nullptr;
    std::size_t size = 0;
    if (!nextImageData(*data.file, next, size, error)) return false;
    if (size == 0) {
        error = "its image data ends before its last row";
        return false;
    }
    data.span = next;
    data.stream.next_in = const_cast<uint8_t*>(next);
    // Spans are at most a chunk and a gathering's length, within 32 bits.
    data.stream.avail_in = static_cast<uInt>(size);
    return true;
}

bool zlibFailed(const ImageData& data, int code, std::string& error) {
    error = std::string("its image data is damaged (zlib: ") +
            (data.stream.msg != nullptr ? data.stream.msg : "error " + std::to_string(code)) + ")";
    return false;
}

// Inflates into out[0, count) up to where the stream ends.
bool inflateSome(ImageData& data, uint8_t* out, std::size_t count, std::size_t& made, std::string& error) {
    data.stream.next_out = out;
    data.stream.avail_out = static_cast<uInt>(count);
    while (data.stream.avail_out > 0 && !data.ended) {
        if (data.stream.avail_in == 0 && !feed(data, error)) return false;
        const int code = inflate(&data.stream, Z_NO_FLUSH);
        if (code == Z_STREAM_END) {
            data.ended = true;
        } else if (code != Z_OK && !(code == Z_BUF_ERROR && data.stream.avail_in == 0)) {
            return zlibFailed(data, code, error);
        }
    }
    made = count - data.stream.avail_out;
    data.adler = updateAdler32(data.adler, out, made);
    return true;
}

// The next `count` bytes of the image data into `out`.
bool inflateBytes(ImageData& data, uint8_t* out, std::size_t count, std::string& error) {
    std::size_t made = 0;
    if (!inflateSome(data, out, count, made, error)) return false;
    if (made < count) {
        error = "its image data ends before its last row";
        return false;
    }
    return true;
}

// After the last row: the stream's end, its checksum, and the chunks after
// it to the IEND, skipped.
bool finishFile(ImageData& data, std::string& error) {
    uint8_t past[4096];
    for (std::size_t skipped = 0; !data.ended;) {
        std::size_t made = 0;
        if (!inflateSome(data, past, sizeof past, made, error)) return false;
        skipped += made;
        if (skipped > kMostDataPastTheEnd) {
            error = "its image data goes on far past its last row";
            return false;
        }
    }
    if (lastFourBytes(data) != data.adler) {
        error = "its image data fails its Adler-32 check";
        return false;
    }
    PngChunkReader& file = *data.file;
    for (;;) {
        if (!nextChunk(file, error)) return false;
        // IDAT chunks past the stream's end hold nothing of it; the
        // ancillary chunks are skipped unread.
        if (isChunk(file.chunk, "IEND")) {
            const uint8_t* none = nullptr;
            return checkedChunkData(file, none, error);
        }
        if (isCritical(file.chunk) && !isChunk(file.chunk, "IDAT")) {
            error = "the " + describeChunk(file.chunk) + " comes after the image data, where it may not";
            return false;
        }
    }
}

// Scanlines of one pass: the filter byte and the pixels, the one above
// kept beside it already reversed.
struct Scanlines {
    std::vector<uint8_t> current, above;
    std::size_t bytes = 0;
};

void startPass(Scanlines& lines, std::size_t bytes) {
    lines.bytes = bytes;
    lines.current.assign(1 + bytes + kUnfilterSlack, 0);
    lines.above.assign(1 + bytes + kUnfilterSlack, 0);
}

// The next scanline inflated and its filter reversed; its pixels start at
// lines.current.data() + 1.
bool nextScanline(ImageData& data, Scanlines& lines, const PngFormat& format, std::string& error) {
    std::swap(lines.current, lines.above);
    uint8_t* line = lines.current.data();
    if (!inflateBytes(data, line, 1 + lines.bytes, error)) return false;
    if (!unfilterScanline(line[0], line + 1, lines.above.data() + 1, lines.bytes, pixelStride(format))) {
        error = "a scanline has filter " + std::to_string(line[0]) + ", which PNG does not have";
        return false;
    }
    return true;
}

bool decodeRows(ImageData& data, const PngFormat& format, const codec_module::Row& row, std::string& error) {
    Scanlines lines;
    startPass(lines, scanlineBytes(format, format.width));
    const bool asIs = format.colourType == 6 && format.bitDepth == 8;
    std::vector<uint8_t> rgba(asIs ? 0 : std::size_t{format.width} * 4);
    const int height = static_cast<int>(format.height);
    for (int y = 0; y < height; ++y) {
        if (!nextScanline(data, lines, format, error)) return false;
        const uint8_t* pixels = lines.current.data() + 1;
        if (!asIs) {
            scanlineToRgba(format, pixels, format.width, rgba.data());
            pixels = rgba.data();
        }
        if (y + 1 == height && !finishFile(data, error)) return false;
        if (!row(y, pixels)) return true;
    }
    return true;
}

// Adam7: seven passes over the picture, each a smaller picture of its own.
bool decodeInterlaced(ImageData& data, const PngFormat& format, const codec_module::Row& row, std::string& error) {
    static const uint32_t kStartX[7] = {0, 4, 0, 2, 0, 1, 0}, kStartY[7] = {0, 0, 4, 0, 2, 0, 1};
    static const uint32_t kStepX[7] = {8, 8, 4, 4, 2, 2, 1}, kStepY[7] = {8, 8, 8, 4, 4, 2, 2};
    const std::size_t rowBytes = std::size_t{format.width} * 4;
    std::vector<uint8_t> picture(rowBytes * format.height);
    std::vector<uint8_t> rgba(rowBytes);
    Scanlines lines;
    for (int pass = 0; pass < 7; ++pass) {
        if (format.width <= kStartX[pass] || format.height <= kStartY[pass]) continue;
        const uint32_t width = (format.width - kStartX[pass] + kStepX[pass] - 1) / kStepX[pass];
        const uint32_t height = (format.height - kStartY[pass] + kStepY[pass] - 1) / kStepY[pass];
        startPass(lines, scanlineBytes(format, width));
        for (uint32_t y = 0; y < height; ++y) {
            if (!nextScanline(data, lines, format, error)) return false;
            scanlineToRgba(format, lines.current.data() + 1, width, rgba.data());
            uint8_t* out = picture.data() + (kStartY[pass] + y * kStepY[pass]) * rowBytes;
            for (uint32_t x = 0; x < width; ++x)
                std::memcpy(out + (kStartX[pass] + x * kStepX[pass]) * 4, rgba.data() + 4 * std::size_t{x}, 4);
        }
    }
    if (!finishFile(data, error)) return false;
    for (uint32_t y = 0; y < format.height; ++y)
        if (!row(static_cast<int>(y), picture.data() + y * rowBytes)) break;
    return true;
}

bool decode(const std::vector<uint8_t>& bytes, int width, int height, const codec_module::Begin& begin,
            const codec_module::Row& row, std::string& error, const codec_module::MoreBytes& more, bool& sizeWrong) {
    PngChunkReader file = openPngChunks(bytes, more);
    PngFormat format;
    if (!readPngSignature(file, error) || !readPngFormat(file, format, error)) return false;
    if (format.width != static_cast<uint32_t>(width) || format.height != static_cast<uint32_t>(height)) {
        sizeWrong = true;
        error = "the PNG header says " + std::to_string(width) + " x " + std::to_string(height) +
                " but it decodes as " + std::to_string(format.width) + " x " + std::to_string(format.height);
        return false;
    }
    ImageData data;
    data.file = &file;
    if (!startImageData(data, error)) return false;
    begin(hasAlpha(format));
    return format.interlaced ? decodeInterlaced(data, format, row, error) : decodeRows(data, format, row, error);
}

}  // namespace

bool decodePngRows(const std::vector<uint8_t>& bytes, int width, int height, const codec_module::Begin& begin,
                   const codec_module::Row& row, std::string& error, const codec_module::MoreBytes& more) {
    bool sizeWrong = false;
    if (decode(bytes, width, height, begin, row, error, more, sizeWrong)) return true;
    if (!sizeWrong) error = "the PNG cannot be decoded: " + error;
    return false;
}
