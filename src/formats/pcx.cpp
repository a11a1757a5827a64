#include "formats/pcx.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "formats/byte_order.h"
#include "formats/picture_header.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t kBytesPerLineOffset = 66;  // where the writer puts BytesPerLine

// A band of whole rows is decoded at a time, each row three plane lines of
// bytesPerLine bytes. A run may carry past the end of a plane line; its rest
// goes on in the next line (and the next row), as widely used decoders do.
//
// Each code is written with whole 16-byte stores whatever its length, so
// the band keeps this much room past its end; what a run writes past the
// band is moved to the front of the next band.
constexpr std::size_t kBandSlack = 64;
constexpr std::size_t kBandTarget = 48 * 1024;

#if defined(__SSE2__)
inline void storeRun(uint8_t* out, uint8_t value, unsigned count) {
    const __m128i splat = _mm_set1_epi8(static_cast<char>(value));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), splat);
    if (count > 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), splat);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), splat);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 48), splat);
    }
}
#else
inline void storeRun(uint8_t* out, uint8_t value, unsigned count) { std::memset(out, value, count); }
#endif

// Decodes codes from [next, end) into `out` until it reaches `limit`; returns
// the new output position (possibly past `limit` by the rest of a run).
uint8_t* decodeCodes(const uint8_t*& next, const uint8_t* end, uint8_t* out, const uint8_t* limit) {
#if defined(__SSE2__)
    // Spans of literal bytes, found 16 at a time: the 16 bytes are stored
    // as they are and as many as are literals kept, then the run that ends
    // the span. What passes the limit is carried on like the rest of a run.
    const __m128i firstRun = _mm_set1_epi8(static_cast<char>(193));
    while (out < limit && end - next >= 16) {
        const __m128i codes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(next));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), codes);
        const unsigned runs =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(codes, firstRun), codes)));
        if (runs == 0) {
            out += 16, next += 16;
            continue;
        }
        const unsigned literals = static_cast<unsigned>(__builtin_ctz(runs));
        out += literals, next += literals;
        // A run code that ends the 16 bytes may be the last byte there is:
        // its value is left to the code below, which checks for it.
        if (out >= limit || end - next < 2) break;
        const unsigned count = next[0] - 192u;
        storeRun(out, next[1], count);
        out += count, next += 2;
    }
#endif
    // The rest, while a whole two-byte code is certain to be there.
    while (out < limit && end - next >= 2) {
        const uint8_t code = next[0];
        const bool run = code > 192;
        const uint8_t value = run ? next[1] : code;
        const unsigned count = run ? code - 192u : 1u;
        storeRun(out, value, count);
        out += count;
        next += run ? 2 : 1;
    }
    if (out < limit && next < end && next[0] <= 192) *out++ = *next++;  // a last literal
    return out;
}

// One row of three plane lines to Pixel16: every channel from 1 to 7 is
// lifted to 8, then the low bits are dropped.
void convertRow(const uint8_t* red, const uint8_t* green, const uint8_t* blue, Pixel16* out, int width,
                PixelFormat format) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), eight = _mm_set1_epi8(8);
    auto lift = [&](__m128i v) { return _mm_andnot_si128(_mm_cmpeq_epi8(v, zero), _mm_max_epu8(v, eight)); };
    const bool is565 = format == PixelFormat::Rgb565;
    const __m128i redMask = _mm_set1_epi8(static_cast<char>(0xF8));
    const __m128i greenMask = _mm_set1_epi8(static_cast<char>(is565 ? 0xFC : 0xF8));
    for (; x + 16 <= width; x += 16) {
        const __m128i r = _mm_and_si128(lift(_mm_loadu_si128(reinterpret_cast<const __m128i*>(red + x))), redMask);
        const __m128i g = _mm_and_si128(lift(_mm_loadu_si128(reinterpret_cast<const __m128i*>(green + x))), greenMask);
        const __m128i b = lift(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blue + x)));
        for (int half = 0; half < 2; ++half) {
            const __m128i r16 = half == 0 ? _mm_unpacklo_epi8(zero, r) : _mm_unpackhi_epi8(zero, r);  // r << 8
            const __m128i g16 = half == 0 ? _mm_unpacklo_epi8(g, zero) : _mm_unpackhi_epi8(g, zero);
            const __m128i b16 = half == 0 ? _mm_unpacklo_epi8(b, zero) : _mm_unpackhi_epi8(b, zero);
            const __m128i pixel = is565
                                      ? _mm_or_si128(_mm_or_si128(r16, _mm_slli_epi16(g16, 3)), _mm_srli_epi16(b16, 3))
                                      : _mm_or_si128(_mm_or_si128(_mm_srli_epi16(r16, 1), _mm_slli_epi16(g16, 2)),
                                                     _mm_srli_epi16(b16, 3));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 8 * half), pixel);
        }
    }
#endif
    const Rgb888Tables& tables = rgb888Tables(format);
    for (; x < width; ++x)
        out[x] = static_cast<Pixel16>(tables.red[red[x]] | tables.green[green[x]] | tables.blue[blue[x]]);
}

// The picture's size from the header, checked against the buffer; false
// with the reason in `error`.
bool readSize(const uint8_t* data, std::size_t size, std::size_t capacity, PcxSize& out, std::string& error) {
    if (size < kPcxHeaderSize) {
        error = "file is " + std::to_string(size) + " bytes, shorter than the 128-byte PCX header";
        return false;
    }
    PcxError refused = checkPcxSize(readPcxHeader(data), capacity, out);
    error = std::move(refused.text);
    return !refused.failed();
}

// Codes held whole in memory.
struct CodesInMemory {
    const uint8_t* next;
    const uint8_t* end;
    bool refill() { return false; }
};

// Codes read in pieces, after those already in [next, end): what a piece
// leaves undecoded (at most the first byte of a run whose value is in the
// next piece) goes before the next piece.
struct CodesInPieces {
    const PcxBytes& more;
    std::size_t pieceBytes;
    const uint8_t* next = nullptr;
    const uint8_t* end = nullptr;
    // Left uninitialised: only what `more` put there is read.
    std::unique_ptr<uint8_t[]> buffer = std::unique_ptr<uint8_t[]>(new uint8_t[pieceBytes]);
    bool refill() {
        const auto kept = static_cast<std::size_t>(end - next);
        if (kept >= pieceBytes) return false;  // the decoder leaves at most one byte
        if (kept > 0) std::memmove(buffer.get(), next, kept);
        const std::size_t got = more(buffer.get() + kept, pieceBytes - kept);
        next = buffer.get(), end = buffer.get() + kept + got;
        return got > 0;
    }
};
// A whole picture is read in large pieces; rows for a reader in pieces a
// small cut's process can take without fresh pages for all of its file.
constexpr std::size_t kWholePicturePieceBytes = std::size_t{1} << 20;
constexpr std::size_t kRowPieceBytes = std::size_t{32} << 10;

// Decodes the codes as `height` rows of `planes` plane lines of lineBytes
// each, a band of rows at a time, handing every row to
// convert(row, firstByteOfRow), until it returns false (the caller has
// what it needs: a success).
template <typename Codes, typename Convert>
bool decodeRows(Codes& codes, int height, int planes, std::size_t lineBytes, Convert convert, std::string& error) {
    const std::size_t rowBytes = static_cast<std::size_t>(planes) * lineBytes;
    const std::size_t bandRows = std::max<std::size_t>(1, kBandTarget / rowBytes);
    std::vector<uint8_t> band(bandRows * rowBytes + kBandSlack);
    uint8_t* out = band.data();
    for (std::size_t firstRow = 0; firstRow < static_cast<std::size_t>(height); firstRow += bandRows) {
        const std::size_t rows = std::min(bandRows, static_cast<std::size_t>(height) - firstRow);
        uint8_t* bandEnd = band.data() + rows * rowBytes;
        out = decodeCodes(codes.next, codes.end, out, bandEnd);
        while (out < bandEnd && codes.refill()) out = decodeCodes(codes.next, codes.end, out, bandEnd);
        if (out < bandEnd) {
            error = "picture data ends in row " +
                    std::to_string(firstRow + static_cast<std::size_t>(out - band.data()) / rowBytes) + " of " +
                    std::to_string(height);
            return false;
        }
        for (std::size_t r = 0; r < rows; ++r)
            if (!convert(firstRow + r, band.data() + r * rowBytes)) return true;
        // The rest of a run that reached past this band begins the next one.
        const std::size_t carried = static_cast<std::size_t>(out - bandEnd);
        std::memmove(band.data(), bandEnd, carried);
        out = band.data() + carried;
    }
    return true;
}

// The part of each row a reader wants, inside the picture's width.
struct Span {
    std::size_t top = 0, left = 0;
    int columns = 0;
};
Span spanOf(const PcxWindow& window, int width) {
    const int left = std::clamp(window.left, 0, width);
    const int columns = window.columns < 0 ? width - left : std::min(window.columns, width - left);
    return {static_cast<std::size_t>(std::max(window.top, 0)), static_cast<std::size_t>(left), columns};
}

// Plane lines padded beyond the width (BytesPerLine) are decoded and the
// padding dropped; a smaller BytesPerLine is taken as the width.
std::size_t lineBytesOf(const uint8_t* data, int width) { return pcxLineBytes(readPcxHeader(data), width); }

// Where decoded rows go: a whole buffer, or one row at a time to a reader.
// begin(size) once before any row; target(row) is where row goes, taken(row)
// says when it is there and returns false to stop.
struct WholePicture {
    Pixel16* pixels;
    std::size_t width = 0;
    bool begin(const PcxSize& size) {
        width = static_cast<std::size_t>(size.width);
        return true;
    }
    PcxWindow window() const { return {}; }
    Pixel16* target(std::size_t row) const { return pixels + row * width; }
    bool taken(std::size_t) const { return true; }
};

struct RowByRow {
    const std::function<bool(int, int)>& onBegin;
    const std::function<bool(int, const Pixel16*)>& onRow;
    PcxWindow wanted;
    std::vector<Pixel16> line;
    bool begin(const PcxSize& size) {
        line.assign(static_cast<std::size_t>(size.width), 0);
        return onBegin(size.width, size.height);
    }
    PcxWindow window() const { return wanted; }
    Pixel16* target(std::size_t) { return line.data(); }
    bool taken(std::size_t row) { return onRow(static_cast<int>(row), line.data()); }
};

template <typename Rows, typename Codes>
bool decodeAs24Bit(const uint8_t* data, std::size_t size, Codes& codes, PixelFormat format, Rows& rows,
                   std::size_t capacity, PcxSize& sizeOut, std::string& error) {
    PcxSize picture;
    if (!readSize(data, size, capacity, picture, error)) return false;
    sizeOut = picture;
    if (!rows.begin(picture)) return true;
    const int width = picture.width;
    const std::size_t lineBytes = lineBytesOf(data, width);
    const Span span = spanOf(rows.window(), width);
    const auto convert = [&](std::size_t row, const uint8_t* line) {
        if (row < span.top) return true;
        const uint8_t* red = line + span.left;
        convertRow(red, red + lineBytes, red + 2 * lineBytes, rows.target(row) + span.left, span.columns, format);
        return rows.taken(row);
    };
    return decodeRows(codes, picture.height, 3, lineBytes, convert, error);
}

constexpr std::size_t kPaletteBytes = kPcxPaletteBytes;

// One plane of 8-bit indices with a palette of 256 colours after the data,
// marked by the byte 12 before it.
bool hasPalette(const uint8_t* data, std::size_t size) {
    return size >= kPcxHeaderSize + 1 + kPaletteBytes && pcxHasPalette(data, data[size - kPaletteBytes - 1]);
}

template <typename Rows>
bool decodeWithPalette(const uint8_t* data, std::size_t size, PixelFormat format, Rows& rows, std::size_t capacity,
                       PcxSize& sizeOut, std::string& error) {
    PcxSize picture;
    if (!readSize(data, size, capacity, picture, error)) return false;
    sizeOut = picture;
    if (!rows.begin(picture)) return true;
    // The colours as the 24-bit path would give them.
    const uint8_t* palette = data + size - kPaletteBytes;
    Pixel16 colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = fromRgb888(format, palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]);
    const int width = picture.width;
    const Span span = spanOf(rows.window(), width);
    const auto convert = [&](std::size_t row, const uint8_t* line) {
        if (row < span.top) return true;
        Pixel16* out = rows.target(row);
        for (std::size_t x = span.left; x < span.left + static_cast<std::size_t>(span.columns); ++x)
            out[x] = colours[line[x]];
        return rows.taken(row);
    };
    CodesInMemory codes{data + kPcxHeaderSize, data + size - kPaletteBytes - 1};
    return decodeRows(codes, picture.height, 1, lineBytesOf(data, width), convert, error);
}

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

// "1 plane of 8 bits (palette)" and the like, from the header's fields.
std::string planesText(int planes, int bits) {
    std::string text = std::to_string(planes) + (planes == 1 ? " plane of " : " planes of ") + std::to_string(bits) +
                       (bits == 1 ? " bit" : " bits");
    if (planes == 1 && bits == 8) text += " (palette)";
    if (planes == 1 && bits == 1) text += " (black and white)";
    if ((planes == 4 && bits == 1) || (planes == 1 && bits == 4)) text += " (16 colours)";
    return text;
}

// What a refused file is, by its first bytes, and what to do with it; empty
// for a header of the 24-bit form, whose refusal the reason alone explains.
std::string whatTheFileIs(const uint8_t* data, std::size_t size) {
    constexpr const char* kConvert = "; sprtool topcx converts it to the 24-bit PCX read here";
    PictureHeader header;
    std::string ignored;
    const bool known = readPictureHeader(data, size, "", header, ignored) || !header.type.empty();
    if (known && header.type != "PCX") return "; not a PCX file: it starts like a " + header.type + kConvert;
    // A file cut short within the header is told by the fields it has.
    uint8_t bytes[kPcxHeaderSize] = {};
    std::copy_n(data, std::min(size, kPcxHeaderSize), bytes);
    const PcxHeader pcx = readPcxHeader(bytes);
    if (size < 66 || pcx.manufacturer != kPcxManufacturer) return "; it does not start like a PCX file";
    const int planes = pcx.planes, bits = pcx.bitsPerPixel;
    if (planes == 3 && bits == 8) return "";
    return "; the header says it is a PCX of " + planesText(planes, bits) + kConvert;
}

}  // namespace

namespace {

template <typename Rows>
bool decodeInto(const uint8_t* data, std::size_t size, PixelFormat format, Rows& rows, std::size_t capacity,
                PcxSize& sizeOut, std::string& error) {
    // A header of 1 plane of 8 bits with the palette's mark before the last
    // 768 bytes is a palette picture: read as 24 bits, its indices and its
    // palette would make a picture of noise. Every other file is decoded as
    // 24 bits whatever its header says; the header only explains a refusal.
    if (hasPalette(data, size)) {
        if (decodeWithPalette(data, size, format, rows, capacity, sizeOut, error)) return true;
        error += "; the header says it is a PCX of 1 plane of 8 bits (palette)";
        return false;
    }
    // A file shorter than its header has no codes; its size check refuses it.
    CodesInMemory codes{nullptr, nullptr};
    if (size > kPcxHeaderSize) codes = {data + kPcxHeaderSize, data + size};
    if (decodeAs24Bit(data, size, codes, format, rows, capacity, sizeOut, error)) return true;
    error += whatTheFileIs(data, size);
    return false;
}

}  // namespace

bool decodePcxInPieces(const uint8_t* header, const PcxBytes& more, PixelFormat format, Pixel16* pixels,
                       std::size_t capacity, PcxSize& sizeOut, std::string& error) {
    WholePicture whole{pixels};
    CodesInPieces codes{more, kWholePicturePieceBytes};
    if (decodeAs24Bit(header, kPcxHeaderSize, codes, format, whole, capacity, sizeOut, error)) return true;
    error += whatTheFileIs(header, kPcxHeaderSize);
    return false;
}

bool decodePcx(const uint8_t* data, std::size_t size, PixelFormat format, Pixel16* pixels, std::size_t capacity,
               PcxSize& sizeOut, std::string& error) {
    WholePicture whole{pixels};
    return decodeInto(data, size, format, whole, capacity, sizeOut, error);
}

bool decodePcxRows(const uint8_t* data, std::size_t size, PixelFormat format, std::size_t capacity,
                   const std::function<bool(int, int)>& begin, const std::function<bool(int, const Pixel16*)>& row,
                   std::string& error, const PcxWindow& window) {
    RowByRow rows{begin, row, window, {}};
    PcxSize ignored;
    return decodeInto(data, size, format, rows, capacity, ignored, error);
}

bool decodePcxRowsInPieces(const uint8_t* first, std::size_t firstSize, const PcxBytes& more, PixelFormat format,
                           std::size_t capacity, const std::function<bool(int, int)>& begin,
                           const std::function<bool(int, const Pixel16*)>& row, std::string& error,
                           const PcxWindow& window) {
    RowByRow rows{begin, row, window, {}};
    CodesInPieces codes{more, kRowPieceBytes};
    if (firstSize > kPcxHeaderSize) codes.next = first + kPcxHeaderSize, codes.end = first + firstSize;
    PcxSize ignored;
    if (decodeAs24Bit(first, firstSize, codes, format, rows, capacity, ignored, error)) return true;
    error += whatTheFileIs(first, firstSize);
    return false;
}

bool decodePcxRgbaRows(const uint8_t* data, std::size_t size, std::size_t capacity,
                       const std::function<bool(int width, int height)>& begin,
                       const std::function<bool(int y, const uint8_t* rgba)>& row, std::string& error) {
    PcxSize picture;
    if (!readSize(data, size, capacity, picture, error)) return false;
    if (!begin(picture.width, picture.height)) return true;
    const int width = picture.width;
    const std::size_t lineBytes = lineBytesOf(data, width);
    const bool palette = hasPalette(data, size);
    const uint8_t* colours = data + size - kPaletteBytes;
    std::vector<uint8_t> rgba(static_cast<std::size_t>(width) * 4, 255);
    const auto convert = [&](std::size_t y, const uint8_t* line) {
        for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
            uint8_t* out = &rgba[4 * x];
            if (palette) {
                std::memcpy(out, colours + 3 * std::size_t{line[x]}, 3);
            } else {
                out[0] = line[x], out[1] = line[lineBytes + x], out[2] = line[2 * lineBytes + x];
            }
        }
        return row(static_cast<int>(y), rgba.data());
    };
    CodesInMemory codes{nullptr, nullptr};
    if (palette)
        codes = {data + kPcxHeaderSize, data + size - kPaletteBytes - 1};
    else if (size > kPcxHeaderSize)
        codes = {data + kPcxHeaderSize, data + size};
    if (decodeRows(codes, picture.height, palette ? 1 : 3, lineBytes, convert, error)) return true;
    error += palette ? "; the header says it is a PCX of 1 plane of 8 bits (palette)" : whatTheFileIs(data, size);
    return false;
}

namespace {

std::vector<uint8_t> pcxHeader(int width, int height, int planes, std::size_t bytesPerLine) {
    std::vector<uint8_t> out(kPcxHeaderSize, 0);
    out[0] = kPcxManufacturer;
    out[1] = 5;  // version 3.0 and later
    out[2] = 1;  // run-length encoding
    out[3] = 8;  // bits per pixel and plane
    putU16(out.data() + 8, static_cast<unsigned>(width - 1));
    putU16(out.data() + 10, static_cast<unsigned>(height - 1));
    putU16(out.data() + 12, 72);
    putU16(out.data() + 14, 72);
    out[65] = static_cast<uint8_t>(planes);
    putU16(out.data() + kBytesPerLineOffset, static_cast<unsigned>(bytesPerLine));
    putU16(out.data() + 68, 1);  // colour palette
    return out;
}

std::size_t bytesPerLineFor(int width, bool padToEven) {
    return static_cast<std::size_t>(width) + ((padToEven && (width & 1)) ? 1 : 0);
}

}  // namespace

std::vector<uint8_t> encodePcx(int width, int height, const uint8_t* rgb, bool padToEven) {
    const std::size_t bytesPerLine = bytesPerLineFor(width, padToEven);
    std::vector<uint8_t> out = pcxHeader(width, height, 3, bytesPerLine);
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

std::vector<uint8_t> encodePalettePcx(int width, int height, const uint8_t* indices, const uint8_t* palette,
                                      bool padToEven) {
    const std::size_t bytesPerLine = bytesPerLineFor(width, padToEven);
    std::vector<uint8_t> out = pcxHeader(width, height, 1, bytesPerLine);
    std::vector<uint8_t> line(bytesPerLine, 0);
    for (int y = 0; y < height; ++y) {
        std::copy_n(indices + static_cast<std::size_t>(y) * static_cast<std::size_t>(width), width, line.begin());
        encodeLine(out, line.data(), bytesPerLine);
    }
    out.push_back(12);
    out.insert(out.end(), palette, palette + kPaletteBytes);
    return out;
}
