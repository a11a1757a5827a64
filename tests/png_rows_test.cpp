// sprtool's PNG reader: every kind of PNG gives the pixels libspng gives,
// whatever the size of its IDAT chunks and whether the file is read whole
// or as a stream; a file whose bytes fail their checks is refused, and no
// row comes from a chunk before its CRC was checked.
#include <gtest/gtest.h>
#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <random>

#include "scratch_folder.h"
#include "sprtool/image_files.h"
#include "tool_run.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put32(Bytes& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(uint8_t(v >> shift));
}

void putChunk(Bytes& png, const char* type, const Bytes& data) {
    put32(png, uint32_t(data.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put32(png, uint32_t(crc32(0, png.data() + start, uInt(data.size() + 4))));
}

struct PngShape {
    uint32_t width, height;
    int colourType, bitDepth;
    bool interlaced;
    int paletteSize = 0;
    Bytes transparency;  // the tRNS chunk's data, none when empty
};

int channelsOf(int colourType) { return colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1; }

// The filtered scanlines of every pass, the filters taken in turn, the
// samples drawn from a few values so that transparent colours do occur.
Bytes filteredImage(const PngShape& shape, uint32_t seed) {
    std::mt19937 random(seed);
    const uint8_t values[] = {0x00, 0x01, 0x80, 0xFF, 0x55};
    const std::size_t bits = std::size_t(channelsOf(shape.colourType) * shape.bitDepth);
    const std::size_t stride = std::max<std::size_t>(1, bits / 8);
    static const uint32_t startX[7] = {0, 4, 0, 2, 0, 1, 0}, startY[7] = {0, 0, 4, 0, 2, 0, 1};
    static const uint32_t stepX[7] = {8, 8, 4, 4, 2, 2, 1}, stepY[7] = {8, 8, 8, 4, 4, 2, 2};
    Bytes out;
    int filter = 0;
    for (int pass = 0; pass < (shape.interlaced ? 7 : 1); ++pass) {
        const uint32_t x0 = shape.interlaced ? startX[pass] : 0, y0 = shape.interlaced ? startY[pass] : 0;
        const uint32_t dx = shape.interlaced ? stepX[pass] : 1, dy = shape.interlaced ? stepY[pass] : 1;
        if (shape.width <= x0 || shape.height <= y0) continue;
        const uint32_t width = (shape.width - x0 + dx - 1) / dx, height = (shape.height - y0 + dy - 1) / dy;
        const std::size_t bytes = (width * bits + 7) / 8;
        Bytes above(bytes, 0), line(bytes);
        for (uint32_t y = 0; y < height; ++y, filter = (filter + 1) % 5) {
            for (uint8_t& b : line) b = values[random() % 5];
            out.push_back(uint8_t(filter));
            for (std::size_t i = 0; i < bytes; ++i) {
                const int a = i >= stride ? line[i - stride] : 0, b = above[i], c = i >= stride ? above[i - stride] : 0;
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                const int predicted[5] = {0, a, b, (a + b) / 2, pa <= pb && pa <= pc ? a : pb <= pc ? b : c};
                out.push_back(uint8_t(line[i] - predicted[filter]));
            }
            above = line;
        }
    }
    return out;
}

Bytes compressed(const Bytes& data) {
    uLongf size = compressBound(uLong(data.size()));
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, data.data(), uLong(data.size()), 6), Z_OK);
    out.resize(size);
    return out;
}

// A PNG of `shape` whose zlib stream is `stream`, in IDAT chunks of at most
// `chunkBytes` (0: one chunk).
Bytes pngOf(const PngShape& shape, const Bytes& stream, std::size_t chunkBytes) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    put32(header, shape.width), put32(header, shape.height);
    header.insert(header.end(), {uint8_t(shape.bitDepth), uint8_t(shape.colourType), 0, 0, uint8_t(shape.interlaced)});
    putChunk(png, "IHDR", header);
    putChunk(png, "tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'});
    if (shape.paletteSize > 0) {
        Bytes palette;
        for (int i = 0; i < shape.paletteSize; ++i)
            palette.insert(palette.end(), {uint8_t(i * 7), uint8_t(255 - i), 9});
        putChunk(png, "PLTE", palette);
    }
    if (!shape.transparency.empty()) putChunk(png, "tRNS", shape.transparency);
    const std::size_t piece = chunkBytes == 0 ? stream.size() : chunkBytes;
    for (std::size_t at = 0; at < stream.size(); at += piece)
        putChunk(png, "IDAT",
                 Bytes(stream.begin() + long(at), stream.begin() + long(std::min(stream.size(), at + piece))));
    putChunk(png, "IEND", {});
    return png;
}

struct Decoded {
    bool ok = false;
    std::string error;
    bool hasAlpha = false;
    Bytes rgba;
    int rows = 0;  // rows handed out
};

enum class Reading { Whole, Streamed, ByteAtATime };
const char* const kReadings[] = {"whole", "streamed", "a byte at a time"};

// Through sprtool's reader: the file whole, or its first 64 bytes and the
// rest as a stream, in pieces of changing sizes or a byte at a time (the
// zlib stream's checksum then comes in four pieces).
Decoded decodeOurs(const Bytes& png, Reading reading) {
    Decoded d;
    int width = 0;
    const auto begin = [&](int w, int h, bool alpha) {
        width = w, d.hasAlpha = alpha;
        d.rgba.assign(std::size_t(w) * std::size_t(h) * 4, 0);
    };
    const auto row = [&](int y, const uint8_t* rgba) {
        std::copy_n(rgba, std::size_t(width) * 4, d.rgba.begin() + long(y) * width * 4);
        ++d.rows;
        return true;
    };
    if (reading == Reading::Whole) {
        d.ok = image_files::decodeImageRows(png, "t.png", 1u << 24, begin, row, d.error);
        return d;
    }
    const std::size_t startBytes = std::min<std::size_t>(64, png.size());
    const Bytes start(png.begin(), png.begin() + long(startBytes));
    std::size_t at = startBytes, piece = 1;
    const codec_module::MoreBytes more = [&](uint8_t* buffer, std::size_t room) {
        piece = reading == Reading::ByteAtATime ? 1 : piece * 7 % 5003 + 1;
        const std::size_t n = std::min({room, piece, png.size() - at});
        std::copy_n(png.begin() + long(at), n, buffer);
        at += n;
        return n;
    };
    d.ok = image_files::decodeImageRows(start, more, "t.png", 1u << 24, begin, row, d.error);
    return d;
}

// libspng's reading of the same file, as sprtool decoded PNGs before.
Decoded decodeLibspng(const Bytes& png) {
    Decoded d;
    spng_ctx* context = spng_ctx_new(0);
    spng_set_png_buffer(context, png.data(), png.size());
    std::size_t size = 0;
    spng_trns transparency{};
    spng_ihdr header{};
    d.ok = spng_decoded_image_size(context, SPNG_FMT_RGBA8, &size) == 0 && spng_get_ihdr(context, &header) == 0;
    if (d.ok) {
        d.hasAlpha = header.color_type == 4 || header.color_type == 6 || spng_get_trns(context, &transparency) == 0;
        d.rgba.resize(size);
        d.ok = spng_decode_image(context, d.rgba.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) == 0;
    }
    spng_ctx_free(context);
    return d;
}

TEST(PngRows, EveryKindGivesLibspngsPixelsWhateverItsChunks) {
    const PngShape kinds[] = {
        {13, 11, 0, 1, false, 0, {}},
        {13, 11, 0, 2, false, 0, {0, 2}},
        {13, 11, 0, 4, false, 0, {}},
        {13, 11, 0, 8, false, 0, {0, 0x55}},
        {13, 11, 0, 16, false, 0, {0x01, 0x01}},
        {13, 11, 2, 8, false, 0, {}},
        {13, 11, 2, 8, false, 0, {0, 0x80, 0, 0xFF, 0, 0}},
        {13, 11, 2, 16, false, 0, {0x80, 0x80, 0xFF, 0xFF, 0, 0}},
        {13, 11, 3, 1, false, 2, {}},
        {13, 11, 3, 2, false, 4, {0, 100}},
        {13, 11, 3, 4, false, 16, {}},
        {13, 11, 3, 8, false, 256, {10, 20, 30}},
        {13, 11, 3, 8, false, 5, {}},  // indices past the palette
        {13, 11, 4, 8, false, 0, {}},
        {13, 11, 4, 16, false, 0, {}},
        {13, 11, 6, 8, false, 0, {}},
        {13, 11, 6, 16, false, 0, {}},
        {1500, 3, 6, 8, false, 0, {}},  // rows longer than the checksum's run of blocks
        {1, 1, 6, 8, true, 0, {}},
        {3, 1, 2, 8, true, 0, {}},
        {1, 5, 0, 4, true, 0, {}},
    };
    std::vector<PngShape> cases(std::begin(kinds), std::end(kinds));
    for (PngShape kind : kinds)
        if (!kind.interlaced && kind.width < 100) kind.interlaced = true, cases.push_back(kind);
    uint32_t seed = 0;
    for (const PngShape& shape : cases) {
        const Bytes stream = compressed(filteredImage(shape, ++seed));
        const Decoded want = decodeLibspng(pngOf(shape, stream, 0));
        ASSERT_TRUE(want.ok);
        for (const std::size_t chunkBytes : {std::size_t{0}, std::size_t{1}, std::size_t{97}})
            for (const Reading reading : {Reading::Whole, Reading::Streamed, Reading::ByteAtATime}) {
                SCOPED_TRACE("colour type " + std::to_string(shape.colourType) + ", " + std::to_string(shape.bitDepth) +
                             " bits, " + std::to_string(shape.width) + " x " + std::to_string(shape.height) +
                             (shape.interlaced ? " interlaced" : "") + ", IDAT chunks of " +
                             std::to_string(chunkBytes) + ", read " + kReadings[int(reading)]);
                const Decoded got = decodeOurs(pngOf(shape, stream, chunkBytes), reading);
                ASSERT_TRUE(got.ok) << got.error;
                EXPECT_EQ(got.hasAlpha, want.hasAlpha);
                EXPECT_EQ(got.rgba, want.rgba);
            }
    }
}

// The byte offsets of each chunk's length field, by type.
std::vector<std::size_t> chunksOf(const Bytes& png, const char* type) {
    std::vector<std::size_t> found;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = uint32_t(png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]);
        if (std::equal(type, type + 4, png.begin() + long(at) + 4)) found.push_back(at);
        at += 12 + length;
    }
    return found;
}

// A 64 x 64 RGBA picture in IDAT chunks of 1000 bytes, the zlib stream
// given, with every CRC right.
const PngShape kNoise = {64, 64, 6, 8, false, 0, {}};
Bytes noisePng(const Bytes& stream) { return pngOf(kNoise, stream, 1000); }
Bytes noiseStream() { return compressed(filteredImage(kNoise, 7)); }

struct Damage {
    const char* what;
    Bytes png;
    const char* reason;
    int rowsAtMost = 63;  // handed out before the damage is found: never the last
};

std::vector<Damage> damagedFiles() {
    const Bytes stream = noiseStream();
    const Bytes good = noisePng(stream);
    const std::vector<std::size_t> idat = chunksOf(good, "IDAT");
    std::vector<Damage> cases;
    Bytes png = good;
    png[idat.back() + 8] ^= 0x10;
    cases.push_back({"a byte of the last IDAT chunk's data flipped", png, "fails its CRC check"});
    png = good;
    png[idat.front() + 8 + 1000] ^= 0x01;
    cases.push_back({"the first IDAT chunk's CRC wrong, its data right", png, "fails its CRC check", 0});
    png = good;
    png[chunksOf(good, "IHDR").front() + 8 + 13] ^= 0x01;
    cases.push_back({"the header's CRC wrong", png, "fails its CRC check"});
    Bytes badSum = stream;
    badSum.back() ^= 0x01;
    cases.push_back({"the Adler-32 wrong, every CRC right", noisePng(badSum), "fails its Adler-32 check"});
    cases.push_back({"cut short inside its image data", Bytes(good.begin(), good.begin() + long(idat.back()) + 100),
                     "ends at byte"});
    cases.push_back({"cut short before its IEND", Bytes(good.begin(), good.end() - 12), "before its IEND"});
    Bytes filtered = filteredImage(kNoise, 7);
    filtered.resize(filtered.size() - 257);
    cases.push_back(
        {"image data a row short, every check right", noisePng(compressed(filtered)), "ends before its last row"});
    filtered = filteredImage(kNoise, 7);
    filtered[10 * 257] = 5;
    cases.push_back({"a scanline with filter 5", noisePng(compressed(filtered)), "filter 5"});
    png = good;
    Bytes unknown;
    putChunk(unknown, "QUUX", {1, 2, 3});
    png.insert(png.begin() + long(idat.front()), unknown.begin(), unknown.end());
    cases.push_back({"a critical chunk no PNG reader knows", png, "must be understood"});
    return cases;
}

// Nothing unchecked is used: every damaged file is refused with its reason
// and its last row never handed out; a row made from a chunk whose CRC is
// wrong is never handed out, even when the chunk's data is right.
TEST(PngRows, AFileThatFailsItsChecksIsRefused) {
    const Bytes good = noisePng(noiseStream());
    ASSERT_TRUE(decodeOurs(good, Reading::Whole).ok);
    for (const Damage& c : damagedFiles())
        for (const Reading reading : {Reading::Whole, Reading::Streamed, Reading::ByteAtATime}) {
            SCOPED_TRACE(std::string(c.what) + ", read " + kReadings[int(reading)]);
            const Decoded got = decodeOurs(c.png, reading);
            EXPECT_FALSE(got.ok);
            EXPECT_NE(got.error.find("the PNG cannot be decoded: "), std::string::npos) << got.error;
            EXPECT_NE(got.error.find(c.reason), std::string::npos) << got.error;
            EXPECT_LE(got.rows, c.rowsAtMost);
        }
}

class PngCommands : public testing::Test {
protected:
    ScratchFolder folder;
};

// cut and topcx refuse a damaged file, exit 1 and write nothing; a cut
// whose rows all come from chunks before the damaged one is exact.
TEST_F(PngCommands, CutAndTopcxRefuseADamagedPng) {
    writeBytes("good.png", noisePng(noiseStream()));
    for (const Damage& c : damagedFiles()) {
        SCOPED_TRACE(c.what);
        writeBytes("bad.png", c.png);
        const ToolRun cut = sprtool({"cut", "bad.png", "0", "0", "64", "64", "out.spr"});
        EXPECT_EQ(cut.code, 1) << cut.err;
        EXPECT_NE(cut.err.find(c.reason), std::string::npos) << cut.err;
        EXPECT_FALSE(fileExists("out.spr"));
        const ToolRun topcx = sprtool({"topcx", "bad.png", "out.pcx"});
        EXPECT_EQ(topcx.code, 1) << topcx.err;
        EXPECT_NE(topcx.err.find(c.reason), std::string::npos) << topcx.err;
        EXPECT_FALSE(fileExists("out.pcx"));
    }
    writeBytes("bad.png", damagedFiles().front().png);
    ASSERT_EQ(sprtool({"cut", "good.png", "0", "0", "64", "2", "want.spr"}).code, 0);
    const ToolRun top = sprtool({"cut", "bad.png", "0", "0", "64", "2", "got.spr"});
    ASSERT_EQ(top.code, 0) << top.err;
    EXPECT_EQ(readBytes("got.spr"), readBytes("want.spr"));
}

}  // namespace

namespace {

// What sprtool writes: libspng reads back the very pixels, and the IDAT
// chunks, 64 KiB but the last, hold one zlib stream: that of zlib at
// level 4 on all the filtered rows at once, however the writer handed
// them over. Sizes whose stream fills less than one chunk, several, and
// rows wider than a chunk.
TEST(PngWriter, RowsGiveOneStreamInChunksOf64KiB) {
    const std::pair<int, int> sizes[] = {{1, 1}, {37, 5}, {300, 220}, {17000, 3}};
    std::mt19937 random(11);
    for (const auto& [width, height] : sizes) {
        image_files::RgbaImage picture{width, height, Bytes(std::size_t(width) * std::size_t(height) * 4), true};
        // Noise over half of each row and smooth colour over the rest.
        for (std::size_t i = 0; i < picture.rgba.size(); ++i)
            picture.rgba[i] = i / 4 % std::size_t(width) < std::size_t(width) / 2 ? uint8_t(random()) : uint8_t(i / 4);
        Bytes png;
        std::string error;
        ASSERT_TRUE(image_files::encodePng(picture, png, error)) << error;
        const Decoded back = decodeLibspng(png);
        ASSERT_TRUE(back.ok) << width << " x " << height;
        EXPECT_EQ(back.rgba, picture.rgba) << width << " x " << height;

        Bytes stream;
        const std::vector<std::size_t> idat = chunksOf(png, "IDAT");
        for (std::size_t k = 0; k < idat.size(); ++k) {
            const std::size_t at = idat[k];
            const std::size_t length = std::size_t(png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]);
            if (k + 1 < idat.size()) {
                EXPECT_EQ(length, std::size_t{65536}) << width << " x " << height << " chunk " << k;
            }
            EXPECT_GT(length, 0u);
            stream.insert(stream.end(), png.begin() + long(at) + 8, png.begin() + long(at + 8 + length));
        }
        Bytes filtered(std::size_t(width) * 4 * std::size_t(height) + std::size_t(height));
        uLongf filteredSize = filtered.size();
        ASSERT_EQ(uncompress(filtered.data(), &filteredSize, stream.data(), uLong(stream.size())), Z_OK);
        ASSERT_EQ(filteredSize, filtered.size());
        Bytes whole(compressBound(uLong(filtered.size())));
        uLongf wholeSize = whole.size();
        ASSERT_EQ(compress2(whole.data(), &wholeSize, filtered.data(), uLong(filtered.size()), 4), Z_OK);
        whole.resize(wholeSize);
        EXPECT_TRUE(stream == whole) << width << " x " << height << ": " << stream.size() << " bytes against "
                                     << whole.size();
    }
}

}  // namespace
