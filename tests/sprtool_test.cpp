/*
 * Runs the sprtool commands on small pictures built in code and checks three things for each run:
 * the exit code, the text on the two output streams, and the files left behind. A test writes its
 * inputs under relative names, passes an argument list to sprtool(), then reads the results back
 * as raw bytes, decoded sprites, PNG pixels or JSON. The two fixtures each hold a ScratchFolder,
 * so inputs and outputs belong to one test and names such as o.spr can recur. Inside a test the
 * cases of a table share that folder and run in order, so later checks may depend on what an
 * earlier case left. The last two tests call the pixel conversion and the command tables directly,
 * without files.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "formats/file_io.h"
#include "formats/limits.h"
#include "formats/pcx.h"
#include "formats/sprite_file.h"
#include "scratch_folder.h"
#include "sprtool/commands.h"
#include "sprtool/image_files.h"
#include "sprtool/picture_reading.h"
#include "sprtool/sprtool_commands.h"
#include "sprtool/tool_files.h"
#include "tool_run.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Lays 16-bit values out low byte first, whatever the byte order of the host: 0xF800 becomes 00
// F8. The expected sprite files below can then be written as pixel values and still be compared
// byte by byte.
Bytes words(std::initializer_list<uint16_t> list) {
    Bytes b;
    for (uint16_t w : list) b.insert(b.end(), {uint8_t(w & 0xFF), uint8_t(w >> 8)});
    return b;
}

// Fixture for the cut tests. SetUp leaves one known picture, pic.pcx, whose first column is black,
// so a cut that starts at x 1 proves that the box's offset is honoured.
class SprtoolCut : public testing::Test {
protected:
    // Constructed with the fixture, before SetUp runs, so the folder is there when pic.pcx is
    // written.
    ScratchFolder folder;
    void SetUp() override {
        // 4 x 3: black, red, green, blue in each row; row 1 all black.
        RgbPicture p = solidPicture(4, 3, 0, 0, 0);
        for (int y : {0, 2}) {
            // A row holds 4 pixels of 3 bytes, so row y starts at byte 12 * y: row 2 starts at
            // byte 24.
            uint8_t* row = &p.rgb[std::size_t(y * 4 * 3)];
            // Bytes 3, 7 and 11 are the red of pixel 1, the green of pixel 2 and the blue of pixel
            // 3. Pixel 0 and all other channels stay 0.
            row[3] = 255;
            row[7] = 255;
            row[11] = 255;
        }
        writePicture("pic.pcx", p);
    }
};

// Compares whole files, so header, pixel order and length are all pinned down. The four cases
// cross the raw and run forms with the two 16-bit layouts. They write to the same out.spr, which
// also shows that cut replaces an existing file without being asked to force it.
TEST_F(SprtoolCut, WritesTheBytesOfEachFormAndLayout) {
    struct Case {
        std::vector<std::string> flags;
        Bytes expected;
    };
    // The box 3 x 3 at (1, 0): red, green, blue / black row / red, green, blue.
    const Case cases[] = {
        {{},
         [] {
             // The raw form starts with width and height as 16-bit values, low byte first, and has
             // no form flag. The pixels follow row by row.
             Bytes b{3, 0, 3, 0};
             auto w = words({0xF800, 0x07E0, 0x001F, 0, 0, 0, 0xF800, 0x07E0, 0x001F});
             b.insert(b.end(), w.begin(), w.end());
             return b;
         }()},
        {{"--555"},
         [] {
             Bytes b{3, 0, 3, 0};
             // In this layout the five bits of each channel sit at the top of the word and bit 0
             // stays clear: full green is 31 << 6 = 0x07C0 and full blue is 31 << 1 = 0x003E. Red
             // is 31 << 11 in both layouts.
             auto w = words({0xF800, 0x07C0, 0x003E, 0, 0, 0, 0xF800, 0x07C0, 0x003E});
             b.insert(b.end(), w.begin(), w.end());
             return b;
         }()},
        {{"--run"},
         [] {
             // The run form puts a flag byte of 1 before the same width and height, so its header
             // is 5 bytes where the raw form has 4.
             Bytes b{1, 3, 0, 3, 0};
             // A nonzero word counts the visible pixels that follow it; a zero word says that the
             // next word counts transparent ones. Row 0 is 3 and its three colours, the black row
             // is 0, 3, and row 2 is again 3 and three colours.
             auto w = words({3, 0xF800, 0x07E0, 0x001F, 0, 3, 3, 0xF800, 0x07E0, 0x001F});
             b.insert(b.end(), w.begin(), w.end());
             return b;
         }()},
        {{"--run", "--555"},
         [] {
             // The layout changes only the pixel words. The flag byte, the size and the run counts
             // are the same as without --555.
             Bytes b{1, 3, 0, 3, 0};
             auto w = words({3, 0xF800, 0x07C0, 0x003E, 0, 3, 3, 0xF800, 0x07C0, 0x003E});
             b.insert(b.end(), w.begin(), w.end());
             return b;
         }()},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"cut", "pic.pcx", "1", "0", "3", "3", "out.spr"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        // Options come after the positional arguments here, so this also covers flags at the end
        // of the line.
        const ToolRun r = sprtool(args);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(readBytes("out.spr"), c.expected) << testing::PrintToString(c.flags);
    }
}

// Separates the two failure codes: 1 when the command line is well formed but a file cannot be
// read or written, 2 when the command line itself is wrong, including a box that does not fit the
// picture. The message is matched as a substring, so surrounding wording may change freely.
TEST_F(SprtoolCut, ExitCodes) {
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;
    };
    // 60 bytes are fewer than the 128 of a PCX header, so the file has to be refused by its length
    // before any field of the header can count.
    writeBytes("bad.pcx", Bytes(60, 0));
    // The box case has x 2 and width 3, which would end at column 5 of a picture 4 wide. Its y and
    // height fit, so the horizontal check alone must catch it.
    const Case cases[] = {
        {{"cut", "missing.pcx", "0", "0", "1", "1", "o.spr"}, 1, "missing.pcx: no such file"},
        {{"cut", "bad.pcx", "0", "0", "1", "1", "o.spr"}, 1, "bad.pcx: file is 60 bytes"},
        {{"cut", "pic.pcx", "0", "0", "1", "1", "no/such/folder/o.spr"}, 1, "no/such/folder/o.spr"},
        {{"cut", "pic.pcx", "0", "0", "1"}, 2, "six arguments"},
        {{"cut", "pic.pcx", "0", "x", "1", "1", "o.spr"}, 2, "whole numbers"},
        {{"cut", "pic.pcx", "2", "0", "3", "1", "o.spr"}, 2, "does not lie inside the 4 x 3 picture"},
        {{"cut", "pic.pcx", "0", "0", "1", "1", "o.spr", "--fast"}, 2, "unknown option --fast"},
        {{"paste"}, 2, "unknown command paste"},
        {{}, 2, "usage: sprtool"},
    };
    for (const auto& c : cases) {
        const ToolRun r = sprtool(c.args);
        EXPECT_EQ(r.code, c.code) << testing::PrintToString(c.args);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // Checked once after the loop, because no case is meant to succeed: a file here would mean
    // that some failing cut had already created its output.
    EXPECT_FALSE(fileExists("o.spr"));
    // Help that was asked for is a success and goes to standard output, unlike the usage text of
    // the empty command line above, which goes to the error stream with code 2.
    const ToolRun help = sprtool({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("cut PICTURE X Y WIDTH HEIGHT OUT.SPR"), std::string::npos);
}

// The sprite file's header and pixels, read in raw form.
SpriteImage readRaw(const std::string& name) {
    const Bytes bytes = readBytes(name);
    SpriteImage sprite;
    std::string error;
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void. After a
    // failed decode the caller still gets the sprite as decodeSprite left it, and its own
    // comparison then reports too.
    EXPECT_TRUE(decodeSprite(SpriteForm::Raw, bytes.data(), bytes.size(), PixelFormat::Rgb565, sprite, error))
        << name << ": " << error;
    return sprite;
}

// Gives {width, height} in a form that compares and prints as one value. It goes through readRaw,
// so a file in the run form counts as a failure here.
std::vector<int> sizeOf(const std::string& name) {
    const SpriteImage s = readRaw(name);
    return {s.width, s.height};
}

// Fixture for the remaining commands. It prepares nothing but the folder, and gtest builds a new
// fixture for each test, so a test has to write all the files it names.
class Sprtool : public testing::Test {
protected:
    // Its lifetime is that of one test, so folder listings and checks for absent files see only
    // what that test made.
    ScratchFolder folder;
};

// Sends one picture through topcx, cut and topng and predicts each final pixel from the input. The
// expected loss is exactly that of 16-bit colour, so the check is for equality and needs no
// tolerance.
TEST_F(Sprtool, PngToPcxToSpriteToPngKeepsThePixels) {
    // Colours, a half-transparent and a see-through pixel, and opaque black.
    image_files::RgbaImage png{5, 3, {}};
    // A fixed seed gives the same colours on every run. The calls stand in a braced list, which is
    // evaluated left to right, so the order of the channels is fixed as well.
    std::mt19937 random(3);
    for (int i = 0; i < 15; ++i)
        png.rgba.insert(png.rgba.end(), {uint8_t(random()), uint8_t(random()), uint8_t(random()), 255});
    // The offset is 4 bytes times the pixel number, plus 3 for alpha. 127 and 128 lie on either
    // side of the threshold, so a limit that is off by one shows.
    png.rgba[4 * 3 + 3] = 127;                                    // see-through: becomes transparent
    png.rgba[4 * 4 + 3] = 128;                                    // opaque enough: kept
    for (std::size_t c = 0; c < 3; ++c) png.rgba[4 * 7 + c] = 0;  // opaque black: kept visible as (1, 1, 1)
    std::string error;
    ASSERT_TRUE(image_files::writePng("in.png", png, error)) << error;

    // The PNG must come out the same through both sprite forms. --run has to go to cut and topng
    // alike, while topcx, which writes no sprite, goes without it.
    for (bool run : {false, true}) {
        std::vector<std::string> form = run ? std::vector<std::string>{"--run"} : std::vector<std::string>{};
        auto with = [&](std::vector<std::string> a) {
            a.insert(a.end(), form.begin(), form.end());
            return a;
        };
        ASSERT_EQ(sprtool({"topcx", "in.png", "pic.pcx"}).code, 0);
        ASSERT_EQ(sprtool(with({"cut", "pic.pcx", "0", "0", "5", "3", "s.spr"})).code, 0);
        const ToolRun back = sprtool(with({"topng", "s.spr", "out.png"}));
        ASSERT_EQ(back.code, 0) << back.err;
        image_files::RgbaImage result;
        ASSERT_TRUE(image_files::readImage("out.png", kMaxSpritePixels, result, error)) << error;
        ASSERT_EQ(result.width, 5);
        ASSERT_EQ(result.height, 3);
        for (int i = 0; i < 15; ++i) {
            const uint8_t* in = &png.rgba[std::size_t(i * 4)];
            const uint8_t* out = &result.rgba[std::size_t(i * 4)];
            const bool black = in[0] == 0 && in[1] == 0 && in[2] == 0;
            // The rule restated on its own: alpha below 128 gives 0, opaque black gives the value
            // for (1, 1, 1), and other colours are converted as they are. Alpha is tested first,
            // so a black pixel that is see-through stays transparent.
            const Pixel16 p = in[3] < 128 ? 0
                              : black     ? fromRgb888(PixelFormat::Rgb565, 1, 1, 1)
                                          : fromRgb888(PixelFormat::Rgb565, in[0], in[1], in[2]);
            // 0 is the transparent value of a sprite. The test is on the converted value and not
            // on the alpha, so a colour that converts to 0 counts as transparent too. The colour
            // of such a pixel is not compared, only its alpha.
            if (p == 0) {
                EXPECT_EQ(out[3], 0) << i;
                continue;
            }
            // Going back to 8 bits, the top bits of a channel are repeated below it, so that full
            // stays full: r5 = 31 gives 248 | 7 = 255, and r5 = 16 gives 128 | 4 = 132. Green has
            // 6 bits and repeats its top 2: g6 = 32 gives 128 | 2 = 130.
            const int r5 = p >> 11, g6 = (p >> 5) & 63, b5 = p & 31;
            EXPECT_EQ((std::vector<int>{out[0], out[1], out[2], out[3]}),
                      (std::vector<int>{(r5 << 3) | (r5 >> 2), (g6 << 2) | (g6 >> 4), (b5 << 3) | (b5 >> 2), 255}))
                << i;
        }
    }
}

// A picture one column wider than 640 is still converted. The size note goes to the error stream,
// yet the exit code stays 0 and the PCX is written.
TEST_F(Sprtool, TopcxTakesPicturesLargerThanTheScreenAndSaysSo) {
    image_files::RgbaImage big{641, 480, std::vector<uint8_t>(641 * 480 * 4, 255)};
    std::string error;
    ASSERT_TRUE(image_files::writePng("big.png", big, error)) << error;
    const ToolRun r = sprtool({"topcx", "big.png", "big.pcx"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("641 x 480 is larger than 640 x 480"), std::string::npos) << r.err;
    EXPECT_TRUE(fileExists("big.pcx"));
}

// Which pixels topcx makes transparent: see-through alpha always, opaque
// black only in pictures without alpha (or when asked), a key colour
// instead of black when one is given.
TEST_F(Sprtool, TopcxKeepsOpaqueBlackVisibleInPicturesWithAlpha) {
    // black, magenta, half-transparent red, see-through green, grey
    image_files::RgbaImage png{5, 1, {0, 0, 0, 255, 255, 0, 255, 255, 255, 0, 0, 128, 0, 255, 0, 127, 90, 90, 90, 255}};
    std::string error;
    ASSERT_TRUE(image_files::writePng("alpha.png", png, error)) << error;
    // The same colours without an alpha channel. The green pixel, see-through in the PNG, is plain
    // green here and must survive.
    const uint8_t opaque[15] = {0, 0, 0, 255, 0, 255, 255, 0, 0, 0, 255, 0, 90, 90, 90};
    writePicture("plain.pcx", RgbPicture{5, 1, std::vector<uint8_t>(opaque, opaque + 15)});
    using Rgb = std::vector<int>;
    // Black is what a transparent pixel becomes in the PCX, and dark is how an opaque black one is
    // kept apart from it.
    const Rgb black{0, 0, 0}, dark{1, 1, 1}, magenta{255, 0, 255}, red{255, 0, 0}, green{0, 255, 0}, grey{90, 90, 90};
    struct Case {
        std::vector<std::string> args;
        std::vector<Rgb> expected;
        const char* says;
    };
    // The last two --key cases show both effects of a key: the key colour turns to black, and real
    // black is moved to (1, 1, 1) even in a picture without alpha. 5a5a5a is 90, 90, 90, the grey
    // pixel. FF00ff mixes cases to show that hex digits are read in either.
    const Case cases[] = {
        {{"topcx", "alpha.png", "o.pcx"}, {dark, magenta, red, black, grey}, "1 opaque black pixels kept visible"},
        {{"topcx", "alpha.png", "o.pcx", "--black-transparent"}, {black, magenta, red, black, grey}, ""},
        {{"topcx", "alpha.png", "o.pcx", "--key", "FF00ff"}, {dark, black, red, black, grey}, "1 opaque black"},
        {{"topcx", "plain.pcx", "o.pcx"}, {black, magenta, red, green, grey}, ""},
        {{"topcx", "plain.pcx", "o.pcx", "--key", "5a5a5a"}, {dark, magenta, red, green, black}, "1 opaque black"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ToolRun r = sprtool(c.args);
        ASSERT_EQ(r.code, 0) << r.err;
        // An empty string is found in any text, so for the cases with says "" the find below
        // passes whatever was printed. This line is the one that demands silence from them.
        EXPECT_EQ(r.err.empty(), std::string(c.says).empty()) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        image_files::RgbaImage out;
        ASSERT_TRUE(image_files::readImage("o.pcx", kMaxSpritePixels, out, error)) << error;
        std::vector<Rgb> pixels;
        for (int i = 0; i < 5; ++i)
            pixels.push_back(
                {out.rgba[std::size_t(4 * i)], out.rgba[std::size_t(4 * i + 1)], out.rgba[std::size_t(4 * i + 2)]});
        EXPECT_EQ(pixels, c.expected);
    }
    // A key needs six hex digits. Five digits, or a letter past F, make the command line wrong,
    // hence code 2 and not 1.
    EXPECT_EQ(sprtool({"topcx", "alpha.png", "o.pcx", "--key", "12345"}).code, 2);
    EXPECT_EQ(sprtool({"topcx", "alpha.png", "o.pcx", "--key", "GG0000"}).code, 2);
}

// cut, grid and auto take any picture topcx reads, larger than the editor
// holds, with topcx's rule: a cut of a PNG is the cut of topcx of it.
TEST_F(Sprtool, CuttingTakesAnyPictureAsTopcxWouldMakeIt) {
    image_files::RgbaImage small{6, 4, {}};
    std::mt19937 random(9);
    for (int i = 0; i < 24; ++i)
        small.rgba.insert(small.rgba.end(),
                          {uint8_t(random() % 3 * 120), uint8_t(random()), 0, uint8_t(i % 5 == 0 ? 0 : 255)});
    // Pixels 7 and 8 lie at columns 1 and 2 of row 1, inside the 4 x 3 box at (1, 1) that is cut
    // below, so both special colours take part in the comparison.
    for (int c = 0; c < 3; ++c) small.rgba[std::size_t(4 * 7 + c)] = 0;               // opaque black
    // Blue is 0 already from the loop, so this makes (120, 0, 0), which is 780000 in hex. Alpha is
    // set outright, so the pixel is opaque and the key alone can make it transparent.
    small.rgba[4 * 8] = 120, small.rgba[4 * 8 + 1] = 0, small.rgba[4 * 8 + 3] = 255;  // the key colour below
    std::string error;
    ASSERT_TRUE(image_files::writePng("small.png", small, error)) << error;
    for (const std::vector<std::string>& rule :
         {std::vector<std::string>{}, {"--key", "780000"}, {"--black-transparent"}}) {
        SCOPED_TRACE(testing::PrintToString(rule));
        auto with = [&](std::vector<std::string> a) {
            a.insert(a.end(), rule.begin(), rule.end());
            return a;
        };
        // The rule goes to topcx here and not to the cut of small.pcx: the PCX already holds its
        // result. The direct cut gets the same rule, so the two paths differ only in where it is
        // applied.
        ASSERT_EQ(sprtool(with({"topcx", "small.png", "small.pcx"})).code, 0);
        ASSERT_EQ(sprtool({"cut", "small.pcx", "1", "1", "4", "3", "via_pcx.spr", "--run"}).code, 0);
        const ToolRun direct = sprtool(with({"cut", "small.png", "1", "1", "4", "3", "direct.spr", "--run"}));
        ASSERT_EQ(direct.code, 0) << direct.err;
        // Bytes are compared, not just pixels, so the runs must be split in the same way as well.
        EXPECT_EQ(readBytes("direct.spr"), readBytes("via_pcx.spr"));
    }

    // A 3000 x 200 sheet of 100 x 100 cells, each with a square of its own colour.
    image_files::RgbaImage sheet{3000, 200, std::vector<uint8_t>(3000 * 200 * 4, 0)};
    // Cells count 30 to a row. Cell 59 is column 29 of row 1, so its square starts at x 2900 + 10
    // and y 100 + 10; cell 31 starts at (110, 110). The checks on both commands below rest on
    // these numbers.
    for (int cell = 0; cell < 60; ++cell)
        for (int y = 10; y < 20; ++y)
            for (int x = 10; x < 20; ++x) {
                uint8_t* p = &sheet.rgba[std::size_t(((cell / 30 * 100 + y) * 3000 + cell % 30 * 100 + x) * 4)];
                // Red runs from 3 to 239 in steps of 4, so it does not wrap in a byte and no two
                // squares share a colour. The rest of the sheet keeps alpha 0 and is transparent.
                p[0] = uint8_t(cell * 4 + 3), p[1] = 200, p[2] = 100, p[3] = 255;
            }
    ASSERT_TRUE(image_files::writePng("sheet.png", sheet, error)) << error;
    const ToolRun grid = sprtool({"grid", "sheet.png", "100", "100", "--trim", "--dir", "cells"});
    ASSERT_EQ(grid.code, 0) << grid.err;
    EXPECT_NE(grid.out.find("cells/59.SPR  x 2910  y 110  10 x 10"), std::string::npos) << grid.out;
    const ToolRun found = sprtool({"auto", "sheet.png", "--dir", "objects"});
    ASSERT_EQ(found.code, 0) << found.err;
    EXPECT_NE(found.out.find("objects/31.SPR  x 110  y 110  10 x 10"), std::string::npos) << found.out;
    // The 60 squares take numbers 0 to 59. A file 60 would mean that one of them had been split or
    // that something else had been found.
    EXPECT_FALSE(fileExists("objects/60.SPR"));
}

// A PNG larger than its first piece is decoded as its file is read: a cut
// gives what the cut of its PCX gives, and a file cut short fails only a
// box below where it ends.
TEST_F(Sprtool, APngIsReadAsFarAsTheCutNeeds) {
    // Random pixels hardly compress, so the PNG is large and its rows take up about equal shares
    // of the file. The cut-off point below can then be placed by proportion.
    image_files::RgbaImage noise{512, 512, {}};
    std::mt19937 random(4);
    for (int i = 0; i < 512 * 512; ++i)
        noise.rgba.insert(noise.rgba.end(), {uint8_t(random()), uint8_t(random()), uint8_t(random()), 255});
    std::string error;
    ASSERT_TRUE(image_files::writePng("noise.png", noise, error)) << error;
    ASSERT_EQ(sprtool({"topcx", "noise.png", "noise.pcx", "--large"}).code, 0);
    const Bytes png = readBytes("noise.png");
    // Two fifths of the file reach about row 204 of 512. The box at y 20 ends at row 59, well
    // above that, and the box at y 460 lies well below, so the compressed size need not be known
    // exactly.
    writeBytes("short.png", Bytes(png.begin(), png.begin() + long(png.size() * 2 / 5)));
    struct Case {
        const char* picture;
        const char* y;
        int code;
    } cases[] = {{"noise.png", "20", 0}, {"noise.png", "460", 0}, {"short.png", "20", 0}, {"short.png", "460", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " at y " + c.y);
        // The wanted sprite is cut from the whole PCX in each case, even when the picture under
        // test is the short PNG.
        ASSERT_EQ(sprtool({"cut", "noise.pcx", "100", c.y, "50", "40", "want.spr"}).code, 0);
        const ToolRun cut = sprtool({"cut", c.picture, "100", c.y, "50", "40", "got.spr"});
        ASSERT_EQ(cut.code, c.code) << cut.err;
        if (c.code == 0)
            EXPECT_EQ(readBytes("got.spr"), readBytes("want.spr"));
        else
            EXPECT_NE(cut.err.find("the PNG cannot be decoded"), std::string::npos) << cut.err;
        // Takes away this case's result, so that a later case cannot be compared with a sprite
        // that an earlier one wrote.
        std::remove("got.spr");
    }
}

// Numbers and files an attacker chooses: each is refused or handled with a
// clear line, never a crash, a hang or a huge allocation.
TEST_F(Sprtool, HostileNumbersAndFilesAreHandled) {
    writePicture("2.PCX", solidPicture(8, 8, 255, 0, 0));
    // Four pixels serve as a 2 x 2 and as a 1 x 4 sprite, which gives the sheet command two
    // different shapes.
    const std::vector<Pixel16> pixels(4, 0xF800);
    writeBytes("a.spr", encodeSprite(SpriteForm::Raw, pixels.data(), 2, 2, PixelFormat::Rgb565));
    writeBytes("b.spr", encodeSprite(SpriteForm::Raw, pixels.data(), 1, 4, PixelFormat::Rgb565));
    // Opening a FIFO for reading blocks until something writes to it, and nothing here does. The
    // commands must look at the kind of file first, or the test would hang and not fail.
    ASSERT_EQ(mkfifo("fifo.pcx", 0600), 0);
    Bytes wide(128, 0);  // a PCX header declaring 65536 x 1 (Xmax 65535)
    // Xmax is in bytes 8 and 9, low byte first, and the width is Xmax - Xmin + 1 = 65535 - 0 + 1.
    // Ymin and Ymax stay 0, which gives the height of 1. Byte 65 holds the 3 planes, byte 66 the
    // low byte of the line length.
    wide[0] = 10, wide[1] = 5, wide[2] = 1, wide[3] = 8, wide[8] = 0xFF, wide[9] = 0xFF, wide[65] = 3, wide[66] = 1;
    writeBytes("wide.pcx", wide);
    Bytes flat = wide;  // Xmin 5 above Xmax 4: no columns
    // Width is 4 - 5 + 1 = 0, the size the message below reports.
    flat[4] = 5, flat[8] = 4, flat[9] = 0;
    Bytes lineless = flat;  // BytesPerLine 65535, which the image library reads as -1
    // Xmin goes back to 0, so the width is 4 - 0 + 1 = 5 and passes the size checks. Only the line
    // length of 0xFFFF is left to be refused.
    lineless[4] = 0, lineless[66] = 0xFF, lineless[67] = 0xFF;
    writeBytes("lineless.pcx", lineless);
    writeBytes("flat.pcx", flat);
    writeBytes("text.png", {'h', 'e', 'l', 'l', 'o'});
    // Headers alone: a PNG of 8192 x 8193, one pixel row past the limit, and
    // a PCX of 8192 x 8192 in 128 bytes.
    writeBytes("tall.png", {0x89, 'P',  'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0,
                            0,    0x20, 0,   0,   0,    0x20, 1,    8,    6, 0, 0, 0,  0,   0,   0,   0});
    Bytes huge = wide;
    // Xmax and Ymax are both 0x1FFF = 8191, so each side is 8192. That is exactly the allowed
    // number of pixels, so the refusal has to come from comparing the size with the length of the
    // file.
    huge[8] = 0xFF, huge[9] = 0x1F, huge[10] = 0xFF, huge[11] = 0x1F;
    writeBytes("huge.pcx", huge);
    // A PNG's signature, then bytes that also decode as a 24-bit PCX of
    // 1 x 3329 (the IHDR's length read as its height): a PNG, and broken.
    Bytes fake = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    fake.resize(128, 0);
    fake[66] = 1;
    // Three planes of one byte for each of 3329 lines. 0x01 has its two top bits clear, so PCX
    // coding takes each byte as a single literal value and the data comes out at the right length.
    fake.resize(128 + 3329 * 3, 0x01);
    writeBytes("fake.png", fake);
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;
    };
    // The gap 2147483647 is the largest 32-bit signed int, so cell size plus gap would leave that
    // range; the grid must end after its first column or row. Cases with an empty message check
    // the exit code alone, since an empty string is found in any text.
    const Case cases[] = {
        {{"grid", "2.PCX", "1", "1", "--gap", "2147483647,0", "--dir", "g1"}, 0, ""},
        {{"grid", "2.PCX", "1", "1", "--gap", "0,2147483647", "--dir", "g2"}, 0, ""},
        {{"sheet", "a.spr", "b.spr", "--columns", "2147483647", "-o", "s.png"}, 0, ""},
        {{"info", "fifo.pcx"}, 1, "fifo.pcx: not a regular file (a FIFO)"},
        {{"cut", "fifo.pcx", "0", "0", "1", "1", "c.SPR"}, 1, "fifo.pcx: not a regular file (a FIFO)"},
        {{"topcx", "fifo.pcx", "t.pcx"}, 1, "fifo.pcx: not a regular file (a FIFO)"},
        {{"topcx", "wide.pcx", "t.pcx"}, 1, "the PCX is 65536 x 1: a side of more than 32767 pixels is not allowed"},
        {{"topcx", "flat.pcx", "t.pcx"}, 1, "the PCX says it is 0 x 1: a picture needs at least one pixel"},
        {{"topcx", "text.png", "t.pcx"}, 1, "not a picture sprtool reads"},
        {{"auto", "tall.png"}, 1, "the PNG is 8192 x 8193, 67117056 pixels; at most 67108864 are allowed"},
        {{"cut", "fake.png", "0", "0", "1", "1", "f.spr"}, 1, "sprtool: fake.png: "},
        {{"grid", "huge.pcx", "8", "8"}, 1, "the PCX says it is 8192 x 8192 but its 128 bytes cannot hold that many"},
        {{"topcx", "lineless.pcx", "t.pcx"},
         1,
         "the PCX header is not one of a picture (3 planes of 8 bits, 65535 bytes"},
        {{"grid", "2.PCX", "4", "4", "--dir", "made/deeper"}, 0, ""},
        {{"grid", "2.PCX", "4", "4", "--dir", "a.spr"}, 1, "sprtool: a.spr: not a folder"},
        {{"grid", "2.PCX", "4", "4", "--dir", "a.spr/x"},
         1,
         "sprtool: a.spr/x: cannot make the folder: Not a directory"},
    };
    // g1 and g2 are made beforehand, while made/deeper is not, so the table covers both a folder
    // that exists and one that the command has to make.
    ASSERT_EQ(system("mkdir g1 g2"), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ToolRun r = sprtool(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // A header of 4 bytes and one pixel of 2.
    EXPECT_EQ(readBytes("g1/0.SPR").size(), 4u + 2u) << "one 1 x 1 cell in the first row";
    // 8 x 8 in cells of 4 x 4 gives four files, 0 to 3, so the last one shows that the run was
    // completed.
    EXPECT_TRUE(fileExists("made/deeper/3.SPR")) << "the folder and its parent were made";
    image_files::RgbaImage sheet;
    std::string error;
    ASSERT_TRUE(image_files::readImage("s.png", kMaxSpritePixels, sheet, error)) << error;
    // The topcx cases all name t.pcx and all fail, so none of them may have left an output.
    EXPECT_FALSE(fileExists("t.pcx"));
}

// A PNG that cannot be written whole (here the file size limit stands for
// a full disk) is reported, and the old PNG stays as it was.
TEST_F(Sprtool, APngThatCannotBeWrittenKeepsTheOldOne) {
    writeBytes("old.png", {1, 2, 3});
    // 360000 random bytes cannot be packed into the 8192 that the limit allows, so the write must
    // fail partway, whatever the compression.
    image_files::RgbaImage big{300, 300, std::vector<uint8_t>(300 * 300 * 4)};
    std::mt19937 random(5);
    for (auto& byte : big.rgba) byte = uint8_t(random());
    std::string error;
    EXPECT_FALSE(whileFilesAreLimitedTo(8192, [&] { return image_files::writePng("old.png", big, error); }));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(readBytes("old.png"), (Bytes{1, 2, 3}));
    // The listing also rules out a partly written helper file left beside the old PNG.
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"old.png"}));
}

// Shows how --trim and --skip-empty act on numbers and sizes, alone and together. The cells start
// at x 1, 6 and 11 and at y 1 and 6, each start being one cell and one gap after the last.
TEST_F(Sprtool, GridCutsCellsRowByRow) {
    // 3 x 2 cells of 4 x 4 with a gap of 1 and an offset of (1, 1): objects in
    // cells 0, 2 and 4 only; cell 2's object is the 2 x 1 at its (1, 2).
    writePicture("sheet.pcx",
                 objects(16, 11, {{1, 1, 4, 4, 255, 0, 0}, {12, 4, 2, 1, 0, 255, 0}, {7, 6, 3, 3, 0, 0, 255}}));
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> files;
        std::vector<std::vector<int>> sizes;
    };
    // Without --skip-empty, empty cells keep their numbers: trimmed, they become 0 x 0 files, so
    // file 4 is still cell 4. With it, the files are numbered without holes, so cells 0, 2 and 4
    // become 0, 1 and 2, or 7, 8 and 9 after --first 7.
    const Case cases[] = {
        {{}, {"0.SPR", "1.SPR", "2.SPR", "3.SPR", "4.SPR", "5.SPR"}, {{4, 4}, {4, 4}, {4, 4}, {4, 4}, {4, 4}, {4, 4}}},
        {{"--skip-empty", "--first", "7"}, {"7.SPR", "8.SPR", "9.SPR"}, {{4, 4}, {4, 4}, {4, 4}}},
        {{"--skip-empty", "--trim"}, {"0.SPR", "1.SPR", "2.SPR"}, {{4, 4}, {2, 1}, {3, 3}}},
        {{"--trim"},
         {"0.SPR", "1.SPR", "2.SPR", "3.SPR", "4.SPR", "5.SPR"},
         {{4, 4}, {0, 0}, {2, 1}, {0, 0}, {3, 3}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.options));
        // Each case starts with an empty folder. grid refuses to write over numbered files without
        // --force, and files left from an earlier case could hide ones that this case failed to
        // write.
        ASSERT_EQ(system("mkdir -p out && rm -f out/*"), 0);
        std::vector<std::string> args = {"grid", "sheet.pcx", "4",   "4",     "--offset",
                                         "1,1",  "--gap",     "1,1", "--dir", "out"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun r = sprtool(args);
        ASSERT_EQ(r.code, 0) << r.err;
        std::vector<std::string> written;
        for (const auto& f : c.files) written.push_back("out/" + f);
        for (std::size_t i = 0; i < written.size(); ++i) {
            EXPECT_EQ(sizeOf(written[i]), c.sizes[i]) << written[i];
            EXPECT_NE(r.out.find(written[i]), std::string::npos) << r.out;
        }
        // One line of output for each file and nothing more, so skipped cells go unmentioned.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), long(c.files.size()));
    }
    // The trimmed cell holds exactly the object's pixels.
    EXPECT_EQ(readRaw("out/2.SPR").pixels, std::vector<Pixel16>(2, 0x07E0));
}

TEST_F(Sprtool, GridNeverOverwritesWithoutForceAndWarnsPast100) {
    writePicture("sheet.pcx", objects(8, 4, {{0, 0, 8, 4, 9, 9, 9}}));
    // The name is in lower case while grid writes 1.SPR. The two must be taken as the same file,
    // as they would be on a file system that ignores case.
    writeBytes("1.spr", {1, 2, 3});
    const ToolRun refused = sprtool({"grid", "sheet.pcx", "4", "4"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("1.spr: exists; nothing was written"), std::string::npos) << refused.err;
    // File 0 has no clash of its own. Its absence shows that all names are checked before the
    // first file is written.
    EXPECT_FALSE(fileExists("0.SPR"));
    // The two cells get numbers 100 and 101, and the second is enough to bring the warning. The
    // code stays 0, as the files are written.
    const ToolRun forced = sprtool({"grid", "sheet.pcx", "4", "4", "--force", "--first", "100"});
    EXPECT_EQ(forced.code, 0) << forced.err;
    EXPECT_NE(forced.err.find("above 100"), std::string::npos);
    EXPECT_TRUE(fileExists("100.SPR") && fileExists("101.SPR"));
}

// What a command does otherwise than asked, without failing, is said on
// lines that all carry the warning label, so that scripts and users can
// tell them from errors.
TEST_F(Sprtool, EveryLineOfACommandThatSucceedsIsALabelledWarning) {
    std::string error;
    ASSERT_TRUE(image_files::writePng("big.png", {641, 480, Bytes(641 * 480 * 4, 255)}, error)) << error;
    // Opaque black and twenty soft pixels.
    image_files::RgbaImage soft{8, 8, Bytes(8 * 8 * 4, 200)};
    // Alpha 100 is below the threshold of 128 without being 0, so these pixels lose a partial
    // transparency, which is what the warning is about. Pixel 63 is then made the one opaque
    // black.
    for (int i = 0; i < 20; ++i) soft.rgba[std::size_t(i) * 4 + 3] = 100;
    for (int c = 0; c < 4; ++c) soft.rgba[63 * 4 + std::size_t(c)] = c == 3 ? 255 : 0;
    ASSERT_TRUE(image_files::writePng("soft.png", soft, error)) << error;
    writePicture("sheet.pcx", solidPicture(10, 10, 9, 9, 9));
    std::vector<Pixel16> colours(300);
    // 300 different colours, more than a one-byte index can name. The steps of 211 reach 1 + 211 *
    // 299 = 63090, which fits 16 bits, so no value repeats and none is 0, the transparent one.
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = Pixel16(1 + 211 * i);
    writeBytes("many.SPR", encodeSprite(SpriteForm::Raw, colours.data(), 30, 10, PixelFormat::Rgb565));
    // An atlas of three frames and an animation of the first and the last.
    const std::string atlas = R"({"frames": {"a": {"frame": {"x": 0, "y": 0, "w": 4, "h": 4}},
        "b": {"frame": {"x": 4, "y": 0, "w": 4, "h": 4}}, "c": {"frame": {"x": 8, "y": 0, "w": 4, "h": 4}}},
        "animations": {"skip": ["a", "c"]}, "meta": {"image": "strip.png"}})";
    writeBytes("strip.json", Bytes(atlas.begin(), atlas.end()));
    ASSERT_TRUE(image_files::writePng("strip.png", {12, 4, Bytes(12 * 4 * 4, 255)}, error)) << error;
    // Takes the first four of the colours above as a 2 x 2 sprite, to be packed together with the
    // atlas.
    writeBytes("s.SPR", encodeSprite(SpriteForm::Raw, colours.data(), 2, 2, PixelFormat::Rgb565));
    struct Case {
        std::vector<std::string> args;
        std::size_t lines;
    };
    // The counts follow from the inputs. Cells of 4 x 4 leave the last 2 columns and rows of a 10
    // x 10 sheet uncovered; its 100 cells of 1 x 1 numbered from 2 end at 101; and the animation
    // skips frame b, so its frames are not consecutive.
    const Case cases[] = {
        {{"topcx", "big.png", "big.pcx"}, 1},                                     // larger than the screen
        {{"topcx", "soft.png", "soft.pcx"}, 2},                                   // black kept, alpha cut
        {{"cut", "soft.png", "0", "0", "8", "8", "soft.spr"}, 2},                 // the same, cutting
        {{"grid", "sheet.pcx", "4", "4", "--dir", "a"}, 1},                       // what no cell covers
        {{"grid", "sheet.pcx", "1", "1", "--dir", "b", "--first", "2"}, 1},       // past F1's reach
        {{"carray", "many.SPR", "-o", "m.h", "--form", "palette"}, 1},            // colours made the nearest
        {{"pack", "strip.json", "-o", "p.png", "--json", "p.json"}, 1},           // a tag that is no run
        {{"pack", "strip.json", "s.SPR", "-o", "q.png", "--json", "q.json"}, 2},  // and the 16-bit look kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ToolRun r = sprtool(c.args);
        EXPECT_EQ(r.code, 0) << r.err;
        // Counts lines while checking each label, so both an extra message and a line that
        // continues a warning without the label make the case fail.
        std::istringstream lines(r.err);
        std::size_t count = 0;
        for (std::string line; std::getline(lines, line); ++count)
            EXPECT_EQ(line.rfind("sprtool: warning: ", 0), 0u) << line;
        EXPECT_EQ(count, c.lines) << r.err;
    }
}

TEST_F(Sprtool, AutoFindsEachObjectInReadingOrder) {
    // Two squares that touch make one object, as do two diagonal neighbours;
    // a single pixel is dropped by --min-size 2.
    writePicture("objects.pcx", objects(30, 20,
                                        {{20, 2, 3, 3, 255, 0, 0},
                                         {23, 3, 2, 2, 0, 255, 0},  // touching
                                         {2, 3, 1, 1, 0, 0, 255},
                                         {3, 4, 1, 1, 0, 0, 255},        // diagonal
                                         {10, 12, 1, 1, 255, 255, 255},  // tiny
                                         {5, 14, 4, 3, 255, 255, 0}}));
    // The size limit works on whole objects: the two diagonal pixels are 1 x 1 each but stay,
    // because together they make a 2 x 2 object.
    const ToolRun r = sprtool({"auto", "objects.pcx", "--min-size", "2"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The object at x 2 comes before the one at x 20 although it starts one row lower. The two
    // share rows, so they count as one line and are read from left to right.
    EXPECT_EQ(r.out, "0.SPR  x 2  y 3  2 x 2\n1.SPR  x 20  y 2  5 x 3\n2.SPR  x 5  y 14  4 x 3\n");
    // The box of 5 x 3 has two corners that neither square covers, at the right end of its top
    // row. They must be 0, and the two colours must stay as they were.
    EXPECT_EQ(readRaw("1.SPR").pixels, (std::vector<Pixel16>{0xF800, 0xF800, 0xF800, 0, 0, 0xF800, 0xF800, 0xF800,
                                                             0x07E0, 0x07E0, 0xF800, 0xF800, 0xF800, 0x07E0, 0x07E0}));
    EXPECT_FALSE(fileExists("3.SPR"));
    // Without the size limit the single pixel is an object as well. It ends at row 12, above the
    // yellow one that starts at row 14, so it is third in order and gets number 12 when counting
    // from 10.
    const ToolRun all = sprtool({"auto", "objects.pcx", "--first", "10", "--force"});
    EXPECT_NE(all.out.find("12.SPR  x 10  y 12  1 x 1"), std::string::npos) << all.out;
}

// Two rows of frames of unequal heights: every frame of the upper row comes
// first, left to right, even one that starts below the bottom of the
// row's topmost frame.
TEST_F(Sprtool, AutoNumbersRowsOfFramesOfUnequalHeights) {
    // The frame at (2, 8) starts below row 3, where the one at (10, 0) ends, so those two share no
    // row. The tall frame at (20, 2) covers rows 2 to 12 and overlaps both, which ties the three
    // into one line.
    writePicture("rows.pcx", objects(40, 40,
                                     {{10, 0, 4, 4, 255, 0, 0},
                                      {20, 2, 4, 11, 0, 255, 0},  // upper row
                                      {2, 8, 4, 7, 0, 0, 255},    // upper row, lower
                                      {30, 20, 4, 4, 255, 255, 0},
                                      {0, 22, 4, 9, 255, 0, 255}}));  // lower row
    const ToolRun r = sprtool({"auto", "rows.pcx"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "0.SPR  x 2  y 8  4 x 7\n1.SPR  x 10  y 0  4 x 4\n2.SPR  x 20  y 2  4 x 11\n"
              "3.SPR  x 0  y 22  4 x 9\n4.SPR  x 30  y 20  4 x 4\n");
}

// --join takes in what lies near an object: a hat 2 pixels above its head
// joins at --join 2, not at --join 1; --min-size then counts the whole.
TEST_F(Sprtool, AutoJoinsWhatLiesNear) {
    // The hat fills rows 2 and 3 and the body starts at row 6, so rows 4 and 5 between them are
    // empty: a distance of 2. The other body is 13 empty columns away from the first, too far for
    // any distance tried here.
    writePicture("walk.pcx", objects(40, 20,
                                     {{3, 6, 4, 8, 255, 0, 0},
                                      {4, 2, 2, 2, 0, 255, 0},  // body, hat
                                      {20, 6, 4, 8, 255, 0, 0},
                                      {30, 17, 1, 1, 0, 0, 255}}));  // body, speck
    struct Case {
        std::vector<std::string> options;
        std::string out;
    };
    // At --join 9 the speck is 6 empty columns and 3 empty rows from the second body and is taken
    // in. The box then runs from (20, 6) to (30, 17), which is 11 x 12.
    const Case cases[] = {
        {{}, "0.SPR  x 4  y 2  2 x 2\n1.SPR  x 3  y 6  4 x 8\n2.SPR  x 20  y 6  4 x 8\n3.SPR  x 30  y 17  1 x 1\n"},
        {{"--join", "1"},
         "0.SPR  x 4  y 2  2 x 2\n1.SPR  x 3  y 6  4 x 8\n2.SPR  x 20  y 6  4 x 8\n3.SPR  x 30  y 17  1 x 1\n"},
        {{"--join", "2"}, "0.SPR  x 3  y 2  4 x 12\n1.SPR  x 20  y 6  4 x 8\n2.SPR  x 30  y 17  1 x 1\n"},
        {{"--join", "2", "--min-size", "2"}, "0.SPR  x 3  y 2  4 x 12\n1.SPR  x 20  y 6  4 x 8\n"},
        {{"--join", "9"}, "0.SPR  x 3  y 2  4 x 12\n1.SPR  x 20  y 6  11 x 12\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.options));
        // --force is needed because each case writes its numbered files over those of the case
        // before.
        std::vector<std::string> args = {"auto", "walk.pcx", "--force"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun r = sprtool(args);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

// The atlas read back as an engine would: every file with its rectangle in
// the picture and, trimmed, where it sits in its cell.
// Joining measures the pixels, not the boxes of what it joined: two squares
// on a diagonal make a box whose corner would reach a third piece that
// neither square comes near, and so on across a sheet.
TEST_F(Sprtool, AutoJoiningStaysWithinTheDistanceOfThePixels) {
    // The squares are 2 empty columns and rows apart and join. The single pixel is 2 columns but 3
    // rows from the green square, so it stays out at --join 2. Measured from the joined 6 x 6 box,
    // which covers row 0 too, it would be only 2 columns away.
    writePicture("diagonal.pcx",
                 objects(12, 8, {{0, 0, 2, 2, 255, 0, 0}, {4, 4, 2, 2, 0, 255, 0}, {8, 0, 1, 1, 0, 0, 255}}));
    const ToolRun r = sprtool({"auto", "diagonal.pcx", "--join", "2"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "0.SPR  x 0  y 0  6 x 6\n1.SPR  x 8  y 0  1 x 1\n");
}

// Uses the sheet of the grid test, so the positions are known, and compares the JSON of grid,
// where a frame has a cell around it, with that of auto, where it has none.
TEST_F(Sprtool, GridAndAutoWriteAnAtlas) {
    writePicture("sheet.pcx",
                 objects(16, 11, {{1, 1, 4, 4, 255, 0, 0}, {12, 4, 2, 1, 0, 255, 0}, {7, 6, 3, 3, 0, 0, 255}}));
    const ToolRun grid = sprtool({"grid", "sheet.pcx", "4", "4", "--offset", "1,1", "--gap", "1,1", "--trim",
                                  "--skip-empty", "--dir", "cells", "--json", "cells.json", "--json-layout", "array"});
    ASSERT_EQ(grid.code, 0) << grid.err;
    const auto bytes = readBytes("cells.json");
    const nlohmann::json atlas = nlohmann::json::parse(bytes.begin(), bytes.end());
    ASSERT_EQ(atlas["frames"].size(), 3u);
    const nlohmann::json& second = atlas["frames"][1];  // the 2 x 1 object at (1, 2) of the cell at (11, 1)
    EXPECT_EQ(second["filename"], "cells/1.SPR");
    EXPECT_EQ(second["frame"], (nlohmann::json{{"x", 12}, {"y", 4}, {"w", 2}, {"h", 1}}));
    EXPECT_EQ(second["trimmed"], true);
    // The offset inside the cell is the object's position less the cell's: 12 - 11 = 1 and 4 - 1 =
    // 3. sourceSize stays that of the whole cell, so a reader can put the trimmed frame back in
    // place.
    EXPECT_EQ(second["spriteSourceSize"], (nlohmann::json{{"x", 1}, {"y", 3}, {"w", 2}, {"h", 1}}));
    EXPECT_EQ(second["sourceSize"], (nlohmann::json{{"w", 4}, {"h", 4}}));
    EXPECT_EQ(atlas["frames"][0]["trimmed"], false) << "the first object fills its cell";
    EXPECT_EQ(atlas["meta"]["image"], "cells.png") << "no browser reads PCX: the picture goes beside as PNG";
    EXPECT_TRUE(fileExists("cells.png"));
    EXPECT_EQ(atlas["meta"]["size"], (nlohmann::json{{"w", 16}, {"h", 11}}));

    ASSERT_EQ(
        sprtool({"auto", "sheet.pcx", "--json", "objects.json", "--dir", "objects", "--json-layout", "array"}).code, 0);
    const auto autoBytes = readBytes("objects.json");
    const nlohmann::json found = nlohmann::json::parse(autoBytes.begin(), autoBytes.end());
    ASSERT_EQ(found["frames"].size(), 3u);
    // The object at (7, 6) is last in reading order because the other two both end at row 4. With
    // no cell to refer to, its source size is its own size.
    EXPECT_EQ(found["frames"][2]["frame"], (nlohmann::json{{"x", 7}, {"y", 6}, {"w", 3}, {"h", 3}}));
    EXPECT_EQ(found["frames"][2]["sourceSize"], (nlohmann::json{{"w", 3}, {"h", 3}}));
}

TEST_F(Sprtool, InfoTellsTheFormOfEachFile) {
    // Five of the eight pixels are 0, which gives the 62.5% below. Row 0 ends and row 1 begins
    // with transparent pixels, so the length of the run form shows whether runs cross rows.
    const std::vector<Pixel16> pixels = {0, 0xF800, 0x07E0, 0, 0, 0, 0, 0x001F};
    writeBytes("raw.spr", encodeSprite(SpriteForm::Raw, pixels.data(), 4, 2, PixelFormat::Rgb565));
    writeBytes("run.spr", encodeSprite(SpriteForm::Run, pixels.data(), 4, 2, PixelFormat::Rgb565));
    const ToolRun r = sprtool({"info", "raw.spr", "run.spr", "missing.spr"});
    EXPECT_EQ(r.code, 1) << "a missing file";
    EXPECT_NE(r.err.find("missing.spr: no such file"), std::string::npos);
    // Raw takes 4 + 8 * 2 = 20 bytes. The run form's rows need 7 and 4 words, since runs end with
    // the row, so 5 + 22 = 27. Read as raw, its first bytes 1, 4, 0, 2 become 0x0401 x 0x0200,
    // that is 1025 x 512, and 1025 * 512 * 2 + 4 = 1049604. The missing file sets the code but
    // does not stop the others.
    const std::string expected =
        "raw.spr: 20 bytes\n"
        "  raw form: 4 x 2, 20 bytes expected, 20 actual, 62.5% transparent\n"
        "  run form: does not read: form flag is 4, not 1: not a run-form sprite\n"
        "  => raw form\n"
        "run.spr: 27 bytes\n"
        "  raw form: does not read: file is 27 bytes, a 1025 x 512 sprite in raw form needs 1049604\n"
        "  run form: 4 x 2, 27 bytes expected, 27 actual, 62.5% transparent\n"
        "  => run form\n";
    EXPECT_EQ(r.out, expected);

    // Pictures: what the header says and whether the editor reads it.
    writePicture("small.pcx", solidPicture(3, 2, 9, 9, 9));
    writeBytes("big.pcx", encodePcx(641, 480, std::vector<uint8_t>(641 * 480 * 3, 7).data()));
    image_files::RgbaImage png{5, 4, std::vector<uint8_t>(5 * 4 * 4, 255)};
    std::string error;
    ASSERT_TRUE(image_files::writePng("p.png", png, error)) << error;
    const ToolRun pictures = sprtool({"info", "small.pcx", "big.pcx", "p.png"});
    EXPECT_EQ(pictures.code, 0) << pictures.err;
    for (const char* line : {"small.pcx: ", "  picture: PCX, 3 x 2\n  the editor reads it: yes\n",
                             "  picture: PCX, 641 x 480\n  the editor reads it: yes, a screen at a time\n",
                             "  picture: PNG, 5 x 4\n  the editor reads it: no, only PCX; sprtool topcx converts it\n"})
        EXPECT_NE(pictures.out.find(line), std::string::npos) << line << "\n" << pictures.out;
    // A file recognised as a picture must not be tried as a sprite too, so no line about the raw
    // or run form may appear.
    EXPECT_EQ(pictures.out.find("form"), std::string::npos) << pictures.out;
}

// The sheet finds each file's form, orders names as a person reads them and
// draws small sprites larger.
TEST_F(Sprtool, SheetFindsFormsOrdersNamesAndScales) {
    // One file is in the run form and the other raw, and no option says which, so sheet has to
    // find out for each. The names are passed with 10.spr first to show that the order comes from
    // sorting.
    const std::vector<Pixel16> red(4 * 2, 0xF800), blue(3 * 3, 0x001F);
    writeBytes("10.spr", encodeSprite(SpriteForm::Run, red.data(), 4, 2, PixelFormat::Rgb565));
    writeBytes("2.spr", encodeSprite(SpriteForm::Raw, blue.data(), 3, 3, PixelFormat::Rgb565));
    struct Case {
        std::vector<std::string> scale;
        int expected;
    };
    // The first case gives no option and expects 4, the scale that sheet picks by itself for
    // sprites this small.
    for (const Case& c : {Case{{}, 4}, Case{{"--scale", "1"}, 1}, Case{{"--scale", "3"}, 3}}) {
        std::vector<std::string> args = {"sheet", "10.spr", "2.spr", "-o", "s.png", "--columns", "2"};
        args.insert(args.end(), c.scale.begin(), c.scale.end());
        const ToolRun r = sprtool(args);
        ASSERT_EQ(r.code, 0) << r.err;
        image_files::RgbaImage image;
        std::string error;
        ASSERT_TRUE(image_files::readImage("s.png", kMaxSpritePixels, image, error)) << error;
        auto at = [&](int x, int y) {
            const uint8_t* p = &image.rgba[std::size_t((y * image.width + x) * 4)];
            return std::vector<int>{p[0], p[1], p[2]};
        };
        // 2.spr (blue, 3 x 3) comes first, at the cell's margin, drawn at the scale.
        const int last = 6 + 3 * c.expected - 1;
        EXPECT_EQ(at(6, 6), (std::vector<int>{0, 0, 255})) << "scale " << c.expected;
        EXPECT_EQ(at(last, last), (std::vector<int>{0, 0, 255})) << "scale " << c.expected;
        // The pixel just right of the sprite must have another colour. Without this a scale that
        // is too large would pass, since the two checks above would still hit blue.
        EXPECT_NE(at(last + 1, 6), (std::vector<int>{0, 0, 255})) << "scale " << c.expected;
    }
    EXPECT_EQ(sprtool({"sheet", "2.spr", "-o", "s.png", "--scale", "9"}).code, 2);
    // Digits are compared as numbers, so 2 comes before 10, and leading zeros do not count: 9
    // comes before 010. When one name is the beginning of the other, the shorter comes first.
    EXPECT_TRUE(naturalLess("2.SPR", "10.SPR"));
    EXPECT_TRUE(naturalLess("a9", "a010"));
    EXPECT_FALSE(naturalLess("10.SPR", "2.SPR"));
    EXPECT_TRUE(naturalLess("b.spr", "b.spr2"));
}

TEST_F(Sprtool, SheetAndExitCodes) {
    // 24 pixels, used once as 6 x 4 and once as 3 x 8.
    const std::vector<Pixel16> pixels(6 * 4, 0xF800);
    writeBytes("a.spr", encodeSprite(SpriteForm::Raw, pixels.data(), 6, 4, PixelFormat::Rgb565));
    writeBytes("b.spr", encodeSprite(SpriteForm::Raw, pixels.data(), 3, 8, PixelFormat::Rgb565));
    const ToolRun sheet = sprtool({"sheet", "a.spr", "b.spr", "-o", "sheet.png", "--columns", "2"});
    ASSERT_EQ(sheet.code, 0) << sheet.err;
    image_files::RgbaImage image;
    std::string error;
    ASSERT_TRUE(image_files::readImage("sheet.png", kMaxSpritePixels, image, error)) << error;
    // Two columns side by side must be wider than both sprites together, whatever the margins and
    // the scale are.
    EXPECT_GT(image.width, 6 + 3);
    // The first sprite's top-left pixel lies inside the cell's margin.
    const uint8_t* p = &image.rgba[std::size_t((6 * image.width + 6) * 4)];
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{255, 0, 0}));

    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;
    };
    // A single byte is too short for the header of either form, and it is not a form flag of 1.
    writeBytes("bad.spr", {9});
    // Two cases give code 2 although their picture does not exist: a cell width of 0 and an option
    // without its value are found before a file is opened. The bad sprite gives code 1, but sheet
    // goes on without it.
    const Case cases[] = {
        {{"sheet", "a.spr", "bad.spr", "-o", "s2.png"}, 1, "bad.spr: left out"},
        {{"sheet", "a.spr"}, 2, "needs -o"},
        {{"topng", "bad.spr", "x.png"}, 1, "bad.spr: reads exactly in neither sprite form"},
        {{"topng", "bad.spr", "x.png", "--raw"}, 1, "bad.spr: not a raw-form sprite"},
        {{"topng", "a.spr"}, 2, "two arguments"},
        {{"topcx", "nothing.png", "x.pcx"}, 1, "nothing.png"},
        {{"grid", "nothing.pcx", "0", "4"}, 2, "CELL_W and CELL_H"},
        {{"auto", "nothing.pcx"}, 1, "nothing.pcx: no such file"},
        {{"auto", "nothing.pcx", "--min-size"}, 2, "--min-size needs a value"},
        {{"info"}, 2, "at least one"},
    };
    for (const Case& c : cases) {
        const ToolRun r = sprtool(c.args);
        EXPECT_EQ(r.code, c.code) << testing::PrintToString(c.args);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << testing::PrintToString(c.args) << ": " << r.err;
    }
    EXPECT_TRUE(fileExists("s2.png")) << "the sheet is still made of the files that read";
    // Asking for help must work without the arguments the command otherwise requires.
    for (const char* command : {"cut", "topcx", "topng", "info", "grid", "auto", "sheet"}) {
        const ToolRun help = sprtool({command, "--help"});
        EXPECT_EQ(help.code, 0) << command;
        EXPECT_NE(help.out.find(std::string("usage: sprtool ") + command), std::string::npos) << command;
    }
    EXPECT_NE(sprtool({"topcx", "--help"}).out.find("opaque black becomes (1, 1, 1)"), std::string::npos);
}

}  // namespace

namespace {

// The usage line is made from each command's table of options, and the
// description must tell of every one of them.
// A row converted in one pass gives the pixels and counts of the RGB rule
// and fromRgb888 one after the other, for every rule and layout.
TEST(SprtoolPixels, ARowInOnePassIsTheRuleThenTheLayout) {
    // One long row holds all the test pixels, since the functions under test work a row at a time.
    std::vector<uint8_t> rgba;
    const auto add = [&rgba](uint8_t r, uint8_t g, uint8_t b, uint8_t a) { rgba.insert(rgba.end(), {r, g, b, a}); };
    for (int a = 0; a < 256; ++a) add(uint8_t(a), uint8_t(255 - a), uint8_t(a * 7), uint8_t(a));  // every alpha
    // These alphas are both ends of the range and the values beside the thresholds 1, 128 and 255.
    // With each go black, the (1, 1, 1) that kept black turns into, the key colour, a colour one
    // step from the key, and white.
    for (const int alpha : {0, 1, 127, 128, 254, 255}) {
        const auto a = uint8_t(alpha);
        add(0, 0, 0, a), add(1, 1, 1, a), add(0x12, 0x34, 0x56, a), add(0x12, 0x34, 0x57, a), add(255, 255, 255, a);
    }
    std::mt19937 random(7);
    for (int i = 0; i < 500; ++i) add(uint8_t(random()), uint8_t(random()), uint8_t(random()), uint8_t(random()));
    const int count = int(rgba.size() / 4);
    const std::array<uint8_t, 3> key = {0x12, 0x34, 0x56};
    struct Case {
        bool alpha, blackTransparent;
        int threshold;
        bool keyed;
    };
    // The first two cases ignore alpha, without and with a key. The others use it at thresholds 1,
    // 128, 200 and 255, combined with the black option and the key.
    for (const Case& c : {Case{false, false, 128, false}, Case{false, false, 128, true}, Case{true, false, 128, false},
                          Case{true, true, 128, false}, Case{true, false, 1, false}, Case{true, false, 255, true},
                          Case{true, true, 200, true}}) {
        TransparencyRule rule;
        rule.pictureHasAlpha = c.alpha, rule.blackTransparent = c.blackTransparent, rule.alphaThreshold = c.threshold;
        // The key is set only for keyed cases. Otherwise it keeps its default, which stands for no
        // key, so that black has its usual part.
        if (c.keyed) rule.key = key;
        for (const PixelFormat format : {PixelFormat::Rgb565, PixelFormat::Rgb555}) {
            TransparencyCounts expectedCounts, counts;
            std::vector<uint8_t> rgb(rgba.size() / 4 * 3);
            rowToSpriteRgb(rgba.data(), count, rule, rgb.data(), expectedCounts);
            // pixels has one element more than the row, filled with 0xBEEF. The comparison below
            // leaves it out, and it is then checked alone to show that the conversion stops at
            // count.
            std::vector<Pixel16> expected(rgb.size() / 3), pixels(rgb.size() / 3 + 1, 0xBEEF);
            for (std::size_t i = 0; i < expected.size(); ++i)
                expected[i] = fromRgb888(format, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
            rowToPixels(rgba.data(), count, rule, rgb888Tables(format), pixels.data(), counts);
            const std::string what = "alpha " + std::to_string(c.alpha) + " threshold " + std::to_string(c.threshold) +
                                     " key " + std::to_string(c.keyed) + " 565 " +
                                     std::to_string(format == PixelFormat::Rgb565);
            EXPECT_EQ(std::vector<Pixel16>(pixels.begin(), pixels.end() - 1), expected) << what;
            EXPECT_EQ(pixels.back(), 0xBEEF) << what << ": nothing past the row";
            // The counts feed the warnings of the commands, so the fast path has to agree on them
            // as well as on the pixels.
            EXPECT_EQ(counts.keptBlack, expectedCounts.keptBlack) << what;
            EXPECT_EQ(counts.partialAlpha, expectedCounts.partialAlpha) << what;
        }
    }
}

// Walks each command's own option table, so an option added there without being described fails
// here. A new command has to be added to the list by hand.
TEST(SprtoolHelp, EveryOptionOfACommandIsInItsUsageLineAndDescribed) {
    for (const Command* command : {&kCutCommand, &kToPcxCommand, &kToPngCommand, &kInfoCommand, &kGridCommand,
                                   &kAutoCommand, &kSheetCommand, &kCArrayCommand, &kPackCommand}) {
        SCOPED_TRACE(command->name);
        const std::string usage = usageLine(*command), description = command->description;
        for (const CommandOption& option : command->options) {
            // For an option that takes a value the name must be followed by a space, which shows
            // that the usage line names the value too. A plain flag is looked for by its name
            // alone.
            EXPECT_NE(usage.find(std::string(option.name) + (option.value != nullptr ? " " : "")), std::string::npos)
                << option.name;
            EXPECT_NE(description.find(option.name), std::string::npos) << option.name << " is not described";
        }
        // Checks each line for at most 80 characters, not counting the line break. The loop relies
        // on the usage text ending in a line break: that gives the last line a real end, and the
        // next start then equals the size and stops the loop.
        for (std::size_t start = 0, end; start < usage.size(); start = end + 1) {
            end = usage.find('\n', start);
            EXPECT_LE(end - start, 80u) << usage;
        }
    }
}

}  // namespace
