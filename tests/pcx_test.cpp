/*
 * Checks the PCX reader and writer with byte streams small enough to work out by hand, with files
 * from the project's own encoders and, where it is installed, with files from ImageMagick. Most
 * tests build a file in memory, run it through the whole-buffer decoder and compare the pixels, or
 * the refusal text, with what the bytes call for. The decoders that work by rows, in a window or
 * on pieces are held to the same pixels as the whole picture. Each test makes its own data, so
 * their order does not matter.
 */
#include "formats/pcx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "formats/limits.h"
#include "scratch_folder.h"

namespace {

// A header for width x height with the given BytesPerLine, then `data`.
std::vector<uint8_t> pcxFile(int width, int height, const std::vector<uint8_t>& data, int bytesPerLine = 0) {
    // Everything not set below stays 0, including Xmin and Ymin, so the picture starts at the
    // origin.
    std::vector<uint8_t> file(kPcxHeaderSize + data.size(), 0);
    std::copy(data.begin(), data.end(), file.begin() + kPcxHeaderSize);
    // The PCX mark, then run-length coding at byte 2 and 8 bits a plane at byte 3. With the 3
    // planes at byte 65 this is the 24-bit form.
    file[0] = 10;
    file[2] = 1;
    file[3] = 8;
    // The header holds the last column, not the width, low byte first: 641 is stored as 640, the
    // bytes 0x80 and 0x02. A width of 0 becomes 0xFFFF, which the refusal tests use.
    file[8] = uint8_t((width - 1) & 0xFF);
    file[9] = uint8_t(((width - 1) >> 8) & 0xFF);
    file[10] = uint8_t((height - 1) & 0xFF);
    file[11] = uint8_t(((height - 1) >> 8) & 0xFF);
    file[65] = 3;
    // The default of 0 is below any real width, and the reader then takes the width itself as the
    // line length.
    file[66] = uint8_t(bytesPerLine & 0xFF);
    file[67] = uint8_t((bytesPerLine >> 8) & 0xFF);
    return file;
}

// What one decode gave back. `pixels` is cut to the picture only when `ok` is set; after a refusal
// it still has the full size of the buffer.
struct Decoded {
    bool ok = false;
    std::string error;
    PcxSize size;
    std::vector<Pixel16> pixels;
};

Decoded decode(const std::vector<uint8_t>& file, PixelFormat format = PixelFormat::Rgb565) {
    Decoded d;
    // Filled with a value that is not 0, so a pixel the decoder skips does not pass for black.
    d.pixels.assign(kImageCapacity, 0xDEAD);
    d.ok = decodePcx(file.data(), file.size(), format, d.pixels.data(), d.pixels.size(), d.size, d.error);
    // The size is used only after success, since a refused file may not have given a usable one.
    if (d.ok) d.pixels.resize(std::size_t(d.size.width) * std::size_t(d.size.height));
    return d;
}

TEST(Pcx, TheTwoByOneExample) {
    // 194 is 192 + 2, a run of two: red is 16, 16. Green is the literals 5 and 6, and blue a run
    // of two zeros.
    const auto file = pcxFile(2, 1, {194, 16, 5, 6, 194, 0});
    // Red 16 gives 2 in five bits. Green 5 and 6 are both lifted to 8 and so do not vanish: 8 is 1
    // in the five bits of Rgb555 and 2 in the six of Rgb565. That makes 0x0820 and 0x1040, the
    // same for both pixels.
    for (auto [format, expected] :
         {std::pair{PixelFormat::Rgb555, Pixel16(0x0820)}, {PixelFormat::Rgb565, Pixel16(0x1040)}}) {
        const Decoded d = decode(file, format);
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.size.width, 2);
        EXPECT_EQ(d.size.height, 1);
        EXPECT_EQ(d.pixels, (std::vector<Pixel16>{expected, expected}));
    }
}

TEST(Pcx, Codes) {
    // One row of a 63-pixel picture per case: the red plane is coded as given,
    // green and blue are runs of 0.
    struct Case {
        const char* what;
        // The codes for the red plane alone. They must come to exactly 63 values, or the green and
        // blue runs added later would shift.
        std::vector<uint8_t> red;
        std::vector<uint8_t> expectedRed;
    };
    // One 192 and then 62 zeros, the row that the first case must give.
    std::vector<uint8_t> literal192(63, 0);
    literal192[0] = 192;
    const Case cases[] = {
        {"192 is one literal value",
         [] {
             // 192 has both top bits set like a run code, but with a count of 0. It has to come
             // out as the value 192 and not as an empty run that swallows the next byte. 254 then
             // is 192 + 62, the zeros that fill the row.
             std::vector<uint8_t> v{192};
             v.push_back(254);
             v.push_back(0);
             return v;
         }(),
         literal192},
        {"193 v is one v",
         {193, 200, 254, 0},
         [] {
             // 193 is a run of one, so 200 appears once and the 62 zeros of code 254 follow.
             std::vector<uint8_t> v(63, 0);
             v[0] = 200;
             return v;
         }()},
        {"255 v is 63 copies", {255, 77}, std::vector<uint8_t>(63, 77)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> data = c.red;
        // 255 is the longest run, 192 + 63, so each pair fills one whole plane line with zeros.
        data.insert(data.end(), {255, 0, 255, 0});
        const Decoded d = decode(pcxFile(63, 1, data));
        ASSERT_TRUE(d.ok) << d.error;
        for (std::size_t x = 0; x < 63; ++x)
            ASSERT_EQ(d.pixels[x], fromRgb888(PixelFormat::Rgb565, c.expectedRed[x], 0, 0)) << x;
    }
}

TEST(Pcx, RunsCarryIntoTheNextPlaneLineAndRow) {
    // 3 x 2: one run of 9 fills row 0 (red, green, blue), then a run of 12
    // runs through row 1 and its rest is dropped at the end.
    const Decoded d = decode(pcxFile(3, 2, {201, 40, 204, 200}));
    ASSERT_TRUE(d.ok) << d.error;
    for (std::size_t x = 0; x < 3; ++x) {
        EXPECT_EQ(d.pixels[x], fromRgb888(PixelFormat::Rgb565, 40, 40, 40));
        EXPECT_EQ(d.pixels[3 + x], fromRgb888(PixelFormat::Rgb565, 200, 200, 200));
    }
}

TEST(Pcx, PaddedPlaneLinesAreDropped) {
    // Width 3 padded to BytesPerLine 4: the fourth byte of each line is padding.
    const std::vector<uint8_t> data = {10, 20, 30, 99, 40, 50, 60, 99, 70, 80, 90, 99};
    const Decoded d = decode(pcxFile(3, 1, data, 4));
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.pixels, (std::vector<Pixel16>{fromRgb888(PixelFormat::Rgb565, 10, 40, 70),
                                              fromRgb888(PixelFormat::Rgb565, 20, 50, 80),
                                              fromRgb888(PixelFormat::Rgb565, 30, 60, 90)}));
}

TEST(Pcx, BytesPerLineBelowTheWidthMeansTheWidth) {
    // 0 and 1 are too small for a line of 3, and 3 is just enough. All three must read the nine
    // bytes as lines of 3, so the last pixel is bytes 3, 6 and 9.
    for (int bytesPerLine : {0, 1, 3}) {
        const Decoded d = decode(pcxFile(3, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}, bytesPerLine));
        ASSERT_TRUE(d.ok) << bytesPerLine << ": " << d.error;
        EXPECT_EQ(d.pixels[2], fromRgb888(PixelFormat::Rgb565, 3, 6, 9));
    }
}

TEST(Pcx, RefusedFiles) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        const char* reason;
    };
    // 196 is a run of 4, and three of them make the 12 bytes of 2 rows, 3 planes and 2 pixels.
    // Runs cross from line to line here, so a cut at the end leaves row 0 whole and stops in row
    // 1.
    const auto full = pcxFile(2, 2, {196, 9, 196, 9, 196, 9});
    // Without its last two bytes the file still gives 8 values, 6 for row 0 and 2 for row 1.
    // Without only the last byte the code 196 has no value, which ends the data at the same place.
    // 641 x 480 is 307680 pixels, one column over the 307200 allowed. Height -1 is stored as
    // 0xFFFE, below the first row.
    const Case cases[] = {
        {"empty file", {}, "shorter than the 128-byte"},
        {"header cut short", std::vector<uint8_t>(full.begin(), full.begin() + 127), "shorter than the 128-byte"},
        {"no data", std::vector<uint8_t>(full.begin(), full.begin() + 128), "ends in row 0 of 2"},
        {"data ends in the last row", std::vector<uint8_t>(full.begin(), full.end() - 2), "ends in row 1 of 2"},
        {"run value missing", std::vector<uint8_t>(full.begin(), full.end() - 1), "ends in row 1 of 2"},
        {"width 0", pcxFile(0, 5, {}), "has no pixels"},
        {"height -1", pcxFile(5, -1, {}), "has no pixels"},
        {"Xmax 32767", pcxFile(32768, 1, {}), "has no pixels"},
        {"one pixel above the buffer", pcxFile(641, 480, {}), "more than the 307200"},
        {"huge BytesPerLine with no data", pcxFile(2, 2, {1, 2, 3}, 65535), "ends in row 0"},
    };
    for (const auto& c : cases) {
        const Decoded d = decode(c.file);
        EXPECT_FALSE(d.ok) << c.what;
        EXPECT_NE(d.error.find(c.reason), std::string::npos) << c.what << ": " << d.error;
    }
}

// A refusal says what the file is and what to do, where the header tells
// a form other than 24 bits; a header of the 24-bit form adds nothing.
TEST(Pcx, RefusalsSayWhatTheFileIs) {
    // Data for 52 x 10 pixels at one byte each, though the reader wants three planes. A row then
    // takes 156 bytes, and 520 bytes are 3 rows and 52 bytes over, so the data ends in row 3.
    // There is no palette at the end, so the 8-bit form cannot be read either.
    auto withPlanes = [](int planes, int bits) {
        auto file = pcxFile(52, 10, std::vector<uint8_t>(52 * 10, 1));
        file[65] = uint8_t(planes);
        file[3] = uint8_t(bits);
        return file;
    };
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13,
                                'I',  'H', 'D', 'R', 0,    0,    0,    4,    0, 0, 0, 4};
    // Longer than the 128 bytes of a header, so that the refusal comes from the content and not
    // from the length.
    png.resize(200, 0);
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        const char* says;
    } cases[] = {
        {"palette", withPlanes(1, 8),
         "ends in row 3 of 10; the header says it is a PCX of 1 plane of 8 bits (palette); "
         "sprtool topcx converts it to the 24-bit PCX read here"},
        {"black and white", withPlanes(1, 1), "a PCX of 1 plane of 1 bit (black and white); sprtool topcx"},
        {"sixteen colours", withPlanes(4, 1), "a PCX of 4 planes of 1 bit (16 colours); sprtool topcx"},
        {"a PNG", png, "; not a PCX file: it starts like a PNG; sprtool topcx converts it"},
        {"text", std::vector<uint8_t>(200, 'a'), "; it does not start like a PCX file"},
    };
    for (const auto& c : cases) {
        const Decoded d = decode(c.file);
        EXPECT_FALSE(d.ok) << c.what;
        EXPECT_NE(d.error.find(c.says), std::string::npos) << c.what << ": " << d.error;
    }
    // Three planes of 8 bits is the form the reader takes, so there is nothing to explain. The
    // whole text is compared, to catch any hint added to it.
    const Decoded truncated = decode(withPlanes(3, 8));
    EXPECT_EQ(truncated.error, "picture data ends in row 3 of 10");
}

TEST(Pcx, WriterRoundTrip) {
    // Widths 1 and 7 are odd, so the padded form adds a byte to their lines, while 64 and 700 are
    // even. 700 x 400 is 280000 pixels and stays under the reader's limit of 307200.
    for (auto [width, height] : {std::pair{1, 5}, {7, 3}, {64, 64}, {700, 400}}) {
        SCOPED_TRACE(width);
        // The width is also the seed, so each size has its own noise and gives the same picture on
        // every run.
        const RgbPicture p = makeNoisePicture(width, height, unsigned(width));
        for (bool pad : {false, true}) {
            const auto file = encodePcx(p.width, p.height, p.rgb.data(), pad);
            const Decoded d = decode(file);
            ASSERT_TRUE(d.ok) << d.error;
            EXPECT_EQ(d.pixels, toPixels(p, PixelFormat::Rgb565));
        }
    }
}

// Row by row: the same pixels as the whole picture, as far as the reader
// wants them; a file that ends early is refused after the rows it held.
TEST(Pcx, RowsComeAsTheWholePictureHasThemUntilTheReaderStops) {
    const RgbPicture p = makeNoisePicture(300, 200, 5);
    const std::vector<Pixel16> whole = toPixels(p, PixelFormat::Rgb565);
    const auto file = encodePcx(p.width, p.height, p.rgb.data());
    struct Case {
        const char* what;
        std::size_t fileBytes;
        // Rows count from 0, so 199 is the last row and never stops the reader early.
        int stopAfter;  // the last row the reader takes
        bool ok;
    };
    const Case cases[] = {
        {"all rows", file.size(), 199, true},
        {"the reader stops at row 20", file.size(), 20, true},
        {"the file ends in the middle", file.size() / 2, 199, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int width = 0, height = 0, rows = 0;
        bool same = true;
        std::string error;
        const bool ok = decodePcxRows(
            file.data(), c.fileBytes, PixelFormat::Rgb565, kImageCapacity,
            [&](int w, int h) { return width = w, height = h, true; },
            [&](int y, const Pixel16* row) {
                // y must equal the number of rows seen so far, so a row that is left out, repeated
                // or out of order fails here even if its pixels are right.
                same = same && y == rows && std::equal(row, row + 300, whole.begin() + y * 300);
                ++rows;
                // False at row 20 ends the decoding after 21 rows. Stopping is the caller's choice
                // and no failure, so the decoder still has to return true.
                return y < c.stopAfter;
            },
            error);
        EXPECT_EQ(ok, c.ok) << error;
        EXPECT_EQ(width, 300);
        EXPECT_EQ(height, 200);
        EXPECT_TRUE(same);
        if (c.ok) {
            EXPECT_EQ(rows, c.stopAfter + 1);
        } else {
            // How many rows half a file holds depends on its coding, so the test only asks that
            // the end was not reached.
            EXPECT_LT(rows, 200);
        }
    }
}

// A window gives the rows from its top only, with only its columns
// converted (the rest 0), for the 24-bit and the palette form alike.
TEST(Pcx, RowsInAWindowAreTheWindowsPixelsOnly) {
    const RgbPicture p = makeNoisePicture(37, 12, 9);
    const std::vector<Pixel16> whole = toPixels(p, PixelFormat::Rgb565);
    // 768 bytes are 256 colours of 3. The factors 7 and 13 make both arrays wrap round at 256, so
    // neighbouring pixels and colours differ and a shift by one column shows.
    std::vector<uint8_t> indices(37 * 12), palette(768);
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(i * 7);
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i * 13);
    // Worked out here from the indices and the palette, without the decoder, as the measure for
    // the palette case.
    std::vector<Pixel16> paletteWhole(indices.size());
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const uint8_t* colour = &palette[std::size_t{indices[i]} * 3];
        paletteWhole[i] = fromRgb888(PixelFormat::Rgb565, colour[0], colour[1], colour[2]);
    }
    const auto rgbFile = encodePcx(37, 12, p.rgb.data());
    const auto paletteFile = encodePalettePcx(37, 12, indices.data(), palette.data());
    struct Case {
        const char* what;
        // References to the vectors above, which have to outlive the table.
        const std::vector<uint8_t>& file;
        const std::vector<Pixel16>& want;
        PcxWindow window;
    };
    // A window is its top row, its left column and a number of columns, where -1 means all to the
    // right edge. {5, 3, 20} gives rows 5 to 11 and columns 3 to 22. {-4, 35, 100} is clipped to
    // all rows and columns 35 and 36.
    const Case cases[] = {
        {"24-bit, inside", rgbFile, whole, {5, 3, 20}},
        {"24-bit, columns to the end", rgbFile, whole, {0, 30, -1}},
        {"24-bit, past the edges", rgbFile, whole, {-4, 35, 100}},
        {"palette, inside", paletteFile, paletteWhole, {11, 1, 35}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same clipping worked out by the test: a top above the picture becomes 0, and the
        // right end never passes 37.
        const int top = std::max(c.window.top, 0), left = std::min(c.window.left, 37);
        const int right = c.window.columns < 0 ? 37 : std::min(37, left + c.window.columns);
        std::vector<int> given;
        int differing = 0;
        std::string error;
        ASSERT_TRUE(decodePcxRows(
            c.file.data(), c.file.size(), PixelFormat::Rgb565, kImageCapacity, [](int, int) { return true; },
            [&](int y, const Pixel16* row) {
                given.push_back(y);
                // Rows come at their full width of 37 even in a window, and each column outside it
                // has to be 0.
                for (int x = 0; x < 37; ++x)
                    differing += row[x] != (x >= left && x < right ? c.want[std::size_t(y * 37 + x)] : 0);
                return true;
            },
            error, c.window))
            << error;
        std::vector<int> rows;
        // A window has no bottom, so the rows run from its top to the last one. Comparing the
        // lists shows that no row above the top was handed out.
        for (int y = top; y < 12; ++y) rows.push_back(y);
        EXPECT_EQ(given, rows);
        EXPECT_EQ(differing, 0);
    }
}

// The file's last byte a run code, after 15 literals: its value is not
// there, so the picture's last pixel is missing, never read from past the
// end of the file.
TEST(Pcx, ARunCodeWithoutItsValueEndsTheData) {
    const RgbPicture p = solidPicture(16, 1, 10, 20, 30);
    std::vector<uint8_t> file = encodePcx(p.width, p.height, p.rgb.data());
    // Keeps the encoder's header for 16 x 1 and puts hand-made data behind it.
    file.resize(kPcxHeaderSize);
    // The values 1 to 47 are all below 192, so none is taken for a run code. They fill red, green
    // and the first 15 bytes of blue.
    for (int i = 0; i < 47; ++i) file.push_back(uint8_t(1 + i));  // 47 of the 48 bytes, as literals
    file.push_back(0xC1);                                         // a run of 1 without its value
    // An exact buffer, so that a sanitizer sees any read past it.
    const std::unique_ptr<uint8_t[]> exact(new uint8_t[file.size()]);
    std::copy(file.begin(), file.end(), exact.get());
    std::vector<Pixel16> pixels(16);
    PcxSize size;
    std::string error;
    EXPECT_FALSE(decodePcx(exact.get(), file.size(), PixelFormat::Rgb565, pixels.data(), pixels.size(), size, error));
    EXPECT_NE(error.find("picture data ends in row 0 of 1"), std::string::npos) << error;
}

// In pieces of any size, runs cut between pieces included: the pixels of
// decodePcx, and its refusal of a file that ends early.
TEST(Pcx, PiecesOfAnySizeDecodeAsTheWholeFile) {
    const RgbPicture p = makeObjectsPicture(320, 240, 3);
    const auto file = encodePcx(p.width, p.height, p.rgb.data());
    const Decoded whole = decode(file);
    ASSERT_TRUE(whole.ok) << whole.error;
    // A piece of 1 parts each run code from its value, 2 and 3 do so at some places, and 2^20
    // leaves the buffer's room as the only limit on a read.
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{17}, std::size_t{1} << 20})
        for (bool truncated : {false, true}) {
            SCOPED_TRACE(std::to_string(piece) + (truncated ? " truncated" : ""));
            const std::size_t end = truncated ? file.size() - 100 : file.size();
            // The header is handed over directly through file.data(), so the source starts right
            // behind it.
            std::size_t at = kPcxHeaderSize;
            // Gives at most one piece and never more than the buffer has room for. At the end it
            // returns 0, which is the only sign the decoder gets that there is no more data.
            const PcxBytes more = [&](uint8_t* buffer, std::size_t room) {
                const std::size_t n = std::min({piece, room, end - at});
                std::copy_n(file.begin() + long(at), n, buffer);
                at += n;
                return n;
            };
            std::vector<Pixel16> pixels(kImageCapacity);
            PcxSize size;
            std::string error;
            const bool ok =
                decodePcxInPieces(file.data(), more, PixelFormat::Rgb565, pixels.data(), pixels.size(), size, error);
            EXPECT_EQ(ok, !truncated) << error;
            if (truncated) {
                EXPECT_NE(error.find("picture data ends in row"), std::string::npos) << error;
            } else {
                // The buffer has the full capacity, so it is cut to the 76800 pixels of this
                // picture before it is compared.
                pixels.resize(320 * 240);
                EXPECT_EQ(pixels, whole.pixels);
            }
        }
}

// Rows read in pieces after a first piece of any length: the rows and the
// refusals of decodePcxRows on the whole file, and nothing read past the
// last row wanted.
TEST(Pcx, RowsInPiecesDecodeAsTheWholeFile) {
    const RgbPicture p = makeObjectsPicture(320, 240, 3);
    const auto full = encodePcx(p.width, p.height, p.rgb.data());
    // What one run gave, kept together so that two decoders can be compared field by field.
    struct Rows {
        bool ok = false;
        std::string error;
        std::vector<Pixel16> pixels;  // every row given, one after another
    };
    // Runs either decoder with the same row callback, which collects rows of 320 pixels and stops
    // after `lastRow`. The caller's lambda hides how their arguments differ.
    const auto rowsOf =
        [](const std::function<bool(const std::function<bool(int, const Pixel16*)>&, std::string&)>& decode,
           int lastRow) {
            Rows got;
            got.ok = decode(
                [&](int y, const Pixel16* row) {
                    got.pixels.insert(got.pixels.end(), row, row + 320);
                    return y < lastRow;
                },
                got.error);
            return got;
        };
    // The first piece is the header alone, the header and a single byte, or 4096 bytes that
    // already hold picture data. It may not be longer than the shortened file, or file.size() - at
    // below would wrap round.
    for (std::size_t first : {kPcxHeaderSize, kPcxHeaderSize + 1, std::size_t{4096}})
        for (std::size_t piece : {std::size_t{1}, std::size_t{17}, std::size_t{1} << 20})
            for (std::size_t cutShort : {std::size_t{0}, std::size_t{100}, full.size() / 2})
                for (int lastRow : {239, 20}) {
                    SCOPED_TRACE(std::to_string(first) + " then " + std::to_string(piece) + ", " +
                                 std::to_string(cutShort) + " bytes short, to row " + std::to_string(lastRow));
                    const std::vector<uint8_t> file(full.begin(), full.end() - long(cutShort));
                    // Top row 5, left column 7 and 100 columns, so the rows above the window have
                    // to be skipped across pieces too.
                    const PcxWindow window{5, 7, 100};
                    const Rows whole = rowsOf(
                        [&](const auto& row, std::string& error) {
                            return decodePcxRows(
                                file.data(), file.size(), PixelFormat::Rgb565, kImageCapacity,
                                [](int, int) { return true; }, row, error, window);
                        },
                        lastRow);
                    // The decoder gets the first bytes directly, so the source goes on from there.
                    // Starting at 0 would feed them in twice.
                    std::size_t at = first;
                    const PcxBytes more = [&](uint8_t* buffer, std::size_t room) {
                        const std::size_t n = std::min({piece, room, file.size() - at});
                        std::copy_n(file.begin() + long(at), n, buffer);
                        at += n;
                        return n;
                    };
                    const Rows inPieces = rowsOf(
                        [&](const auto& row, std::string& error) {
                            return decodePcxRowsInPieces(
                                file.data(), first, more, PixelFormat::Rgb565, kImageCapacity,
                                [](int, int) { return true; }, row, error, window);
                        },
                        lastRow);
                    // The outcomes are compared with each other and not with fixed values. A file
                    // cut short is still a success if row 20 comes before the cut, and both
                    // decoders have to agree on that.
                    EXPECT_EQ(inPieces.ok, whole.ok);
                    EXPECT_EQ(inPieces.error, whole.error);
                    EXPECT_EQ(inPieces.pixels, whole.pixels);
                    // `at` counts all bytes handed out. With the whole file there and a stop at
                    // row 20, some must be left, even when the source would give 2^20 bytes at a
                    // time.
                    if (lastRow == 20 && cutShort == 0) {
                        EXPECT_LT(at, file.size());
                    }
                }
}

TEST(Pcx, WriterCodesHighValuesAsRunsAndCapsRunsAt63) {
    RgbPicture p = solidPicture(70, 1, 192, 192, 192);
    // Changes only the red of the first pixel, which leaves 69 equal reds: one run of 63 and one
    // of 6. Both 200 and 192 are too high to be written as literals.
    p.rgb[0] = 200;
    const auto file = encodePcx(p.width, p.height, p.rgb.data());
    // Red line: (193, 200), then 63 and 6 copies of 192.
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 128, file.begin() + 134),
              (std::vector<uint8_t>{193, 200, 255, 192, 198, 192}));
}

// A picture of few colours: `colours` entries, channel values 1 to 7
// among them (lifted to 8 on both paths).
RgbPicture fewColours(int width, int height, std::vector<uint8_t>& indices, std::vector<uint8_t>& palette) {
    // The remaining 251 entries of the palette stay black. `indices` and `palette` are results:
    // whatever they held before is replaced.
    palette.assign(768, 0);
    // 192 and 193 look like run codes when they stand as colours, though in the palette form they
    // are plain palette bytes. 3 and 7 are there for the lifting.
    const uint8_t colours[5][3] = {{0, 0, 0}, {255, 0, 0}, {3, 200, 7}, {192, 193, 255}, {10, 20, 30}};
    for (int i = 0; i < 5; ++i) std::copy_n(colours[i], 3, palette.begin() + 3 * i);
    RgbPicture p{width, height, std::vector<uint8_t>(std::size_t(width * height * 3))};
    indices.resize(std::size_t(width * height));
    for (int i = 0; i < width * height; ++i) {
        const uint8_t index = uint8_t((i / 7 + i % 3) % 5);  // runs and single pixels
        // The index and its colour are stored in the same step, so the palette form and the 24-bit
        // form describe the same picture.
        indices[std::size_t(i)] = index;
        std::copy_n(colours[index], 3, p.rgb.begin() + 3 * i);
    }
    return p;
}

// Colours ImageMagick was told to write, decoded pixel for pixel, in both
// forms it writes.
TEST(Pcx, ReadsWhatImageMagickWrites) {
    // The shell command gives a status other than 0 when there is no such program, and the test is
    // then skipped and does not fail.
    if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick convert is not installed";
    ScratchFolder folder;
    std::vector<uint8_t> indices, palette;
    const struct {
        const char* type;
        RgbPicture picture;
        int planes;
    } cases[] = {
        {"TrueColor", makePhotoPicture(37, 11, 5), 3},  // odd width: padded plane lines
        {"Palette", fewColours(37, 11, indices, palette), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // A binary PPM is this short text, with width, height and highest value, and then the raw
        // RGB bytes. The 37 and 11 are fixed here, so the pictures above must have that size.
        std::string ppm = "P6\n37 11\n255\n";
        // The length is given because the picture may hold zero bytes, which would end a plain C
        // string.
        ppm.append(reinterpret_cast<const char*>(c.picture.rgb.data()), c.picture.rgb.size());
        writeBytes("in.ppm", std::vector<uint8_t>(ppm.begin(), ppm.end()));
        ASSERT_EQ(std::system((std::string("convert in.ppm -type ") + c.type + " PCX:out.pcx").c_str()), 0);
        const auto file = readBytes("out.pcx");
        // Byte 65 is read next, so an empty or broken file has to stop the test here.
        ASSERT_GT(file.size(), kPcxHeaderSize);
        // The number of planes tells which form was written. If the converter chose the other one,
        // the case would pass without testing what it is meant to.
        ASSERT_EQ(file[65], c.planes) << "ImageMagick wrote the other form";
        const Decoded d = decode(file);
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.pixels, toPixels(c.picture, PixelFormat::Rgb565));
    }
}

}  // namespace

namespace {

// A palette picture decodes to the pixels of the same colours in 24 bits,
// with its own BytesPerLine.
TEST(PalettePcx, DecodesAsTheSameColoursInTwentyFourBits) {
    for (const bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "padded lines" : "unpadded lines");
        std::vector<uint8_t> indices, palette;
        const RgbPicture p = fewColours(37, 11, indices, palette);
        for (const PixelFormat format : {PixelFormat::Rgb565, PixelFormat::Rgb555}) {
            // The palette file is compared with the 24-bit picture's own pixels, so index lookup
            // and colour conversion are checked together.
            const Decoded d = decode(encodePalettePcx(37, 11, indices.data(), palette.data(), pad), format);
            ASSERT_TRUE(d.ok) << d.error;
            EXPECT_EQ(d.size.width, 37);
            EXPECT_EQ(d.pixels, toPixels(p, format));
        }
    }
    std::vector<uint8_t> indices, palette;
    fewColours(37, 11, indices, palette);
    auto cut = encodePalettePcx(37, 11, indices.data(), palette.data());
    // Leaves the 128-byte header, 12 bytes of codes and the last 769 bytes, which are the
    // palette's marker and its 768 bytes. The file is still known as a palette picture, and only
    // its rows are missing.
    cut.erase(cut.begin() + 140, cut.end() - 769);  // the codes cut short, the palette kept
    const Decoded refused = decode(cut);
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("ends in row"), std::string::npos) << refused.error;
    EXPECT_NE(refused.error.find("(palette)"), std::string::npos) << refused.error;
}

}  // namespace

namespace {

// The file's own colours, for converters: both forms, padded lines or
// not, every channel value as written (no lifting, no dropped bits).
TEST(PcxColours, BothFormsGiveTheColoursAsWritten) {
    std::vector<uint8_t> indices, palette;
    const RgbPicture few = fewColours(37, 11, indices, palette);
    const RgbPicture photo = makePhotoPicture(37, 11, 5);
    const struct {
        const char* form;
        std::vector<uint8_t> file;
        // Refers to `few` or `photo` above, so both must live as long as the table.
        const RgbPicture& picture;
    } cases[] = {
        {"24 bits", encodePcx(37, 11, photo.rgb.data()), photo},
        {"24 bits, padded", encodePcx(37, 11, photo.rgb.data(), true), photo},
        {"palette", encodePalettePcx(37, 11, indices.data(), palette.data()), few},
        {"palette, padded", encodePalettePcx(37, 11, indices.data(), palette.data(), true), few},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        std::vector<uint8_t> rgb;
        std::string error;
        int width = 0, height = 0, rows = 0;
        // Runs before the first row, which needs the width stored here to know how far to read.
        const auto begin = [&](int w, int h) {
            width = w, height = h;
            return true;
        };
        const auto row = [&](int y, const uint8_t* rgba) {
            // Checks that rows come in order from 0 and counts them in the same step.
            EXPECT_EQ(y, rows++);
            for (int x = 0; x < width; ++x) {
                // Three of the four bytes are kept for the comparison. The fourth, alpha, has to
                // be 255, since a PCX has no transparency.
                rgb.insert(rgb.end(), rgba + 4 * x, rgba + 4 * x + 3);
                EXPECT_EQ(rgba[4 * x + 3], 255);
            }
            return true;
        };
        // The limit is exactly the 407 pixels of the picture, so a picture that just reaches it
        // must still be accepted.
        ASSERT_TRUE(decodePcxRgbaRows(c.file.data(), c.file.size(), 37 * 11, begin, row, error)) << error;
        EXPECT_EQ(width, 37);
        EXPECT_EQ(height, 11);
        // Compared with the 8-bit source itself: the 3 and 7 in the palette must come back as 3
        // and 7 and not as the 8 that the 16-bit path makes of them.
        EXPECT_EQ(rgb, c.picture.rgb);
    }
    // Cut short: refused with the reason, as the 16-bit reader refuses it.
    auto cut = encodePcx(37, 11, photo.rgb.data());
    // Half of the file still holds the whole header, so the refusal is about the rows and not
    // about a short header.
    cut.resize(cut.size() / 2);
    std::string error;
    EXPECT_FALSE(decodePcxRgbaRows(
        cut.data(), cut.size(), 37 * 11, [](int, int) { return true; }, [](int, const uint8_t*) { return true; },
        error));
    EXPECT_NE(error.find("ends in row"), std::string::npos) << error;
}

}  // namespace
