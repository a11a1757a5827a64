// sprtool against files made to hurt it: headers that a decoder reads
// differently from a plain reading, outputs that are not plain files or are
// the input, names JSON cannot hold, and modules that are not its own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "formats/pcx.h"
#include "formats/sprite_file.h"
#include "scratch_folder.h"
#include "sprtool/image_files.h"
#include "sprtool/sprtool_commands.h"
#include "tool_run.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, unsigned value, bool bigEndian = false) {
    if (bigEndian)
        b.insert(b.end(), {uint8_t(value >> 8), uint8_t(value)});
    else
        b.insert(b.end(), {uint8_t(value), uint8_t(value >> 8)});
}
void put32(Bytes& b, unsigned value) {
    put16(b, value & 0xFFFF);
    put16(b, value >> 16);
}

// A GIF of a 1 x 1 screen holding images of the given sizes, each with no
// pixel data.
Bytes gifOfImages(std::initializer_list<std::pair<unsigned, unsigned>> sizes) {
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    put16(b, 1), put16(b, 1), b.insert(b.end(), {0, 0, 0});
    for (auto [w, h] : sizes) {
        b.push_back(0x2C);
        put16(b, 0), put16(b, 0), put16(b, w), put16(b, h);
        b.insert(b.end(), {0, 2, 0});
    }
    b.push_back(0x3B);
    return b;
}

// A JPEG whose frame header comes after a marker without a length.
Bytes jpegFrameAfterRestartMarker(unsigned width, unsigned height) {
    Bytes b = {0xFF, 0xD8, 0xFF, 0xD0, 0xFF, 0xC0};
    put16(b, 17, true), b.push_back(8), put16(b, height, true), put16(b, width, true);
    b.insert(b.end(), {3, 1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0, 0xFF, 0xD9});
    b.resize(65536, 0);
    return b;
}

Bytes tgaHeader(unsigned width, unsigned height, Bytes pixels) {
    Bytes b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put16(b, width), put16(b, height), b.insert(b.end(), {24, 0});
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

// An 8 x 8 BMP of pure red with the 12-byte core header of OS/2 1.x.
Bytes os2Bmp() {
    Bytes b = {'B', 'M'};
    put32(b, 26 + 8 * 24), put32(b, 0), put32(b, 26);
    put32(b, 12), put16(b, 8), put16(b, 8), put16(b, 1), put16(b, 24);
    for (int i = 0; i < 64; ++i) b.insert(b.end(), {0, 0, 255});  // blue, green, red
    return b;
}

Bytes bmpWithoutRows(int width, int height) {
    Bytes b = {'B', 'M'};
    put32(b, 54), put32(b, 0), put32(b, 54);
    put32(b, 40), put32(b, unsigned(width)), put32(b, unsigned(height)), put16(b, 1), put16(b, 24);
    b.resize(54, 0);
    return b;
}

class SprtoolHostile : public testing::Test {
protected:
    ScratchFolder folder;
    void SetUp() override { writePicture("pic.pcx", solidPicture(4, 3, 200, 10, 10)); }
};

// Each picture is read at the size its decoder would make, or refused
// before anything that size is made.
TEST_F(SprtoolHostile, HeadersAreReadAsTheDecodersReadThem) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char* info;     // what info says of it
        const char* refusal;  // why cut refuses it, or nullptr when it cuts
    };
    const Case cases[] = {
        {"huge-first.gif", gifOfImages({{65535, 65535}}), "GIF, 65535 x 65535", "more than 32767 pixels"},
        {"huge-later.gif", gifOfImages({{1, 1}, {8000, 9000}}), "GIF, 1 x 1", "holds an image of 8000 x 9000"},
        {"restart.jpg", jpegFrameAfterRestartMarker(30000, 30000), "JPG, 30000 x 30000", "at most 67108864"},
        {"short.tga", tgaHeader(4096, 4096, {1, 2, 3, 4}), nullptr, "cannot hold that many pixels"},
        {"short.bmp", bmpWithoutRows(4096, 4096), nullptr, "cannot hold its rows"},
        {"core.bmp", os2Bmp(), "BMP, 8 x 8", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(c.name, c.bytes);
        const ToolRun info = sprtool({"info", c.name});
        if (c.info != nullptr) {
            EXPECT_NE(info.out.find(c.info), std::string::npos) << info.out;
        }
        const ToolRun cut = sprtool({"cut", c.name, "0", "0", "1", "1", "out.spr"});
        if (c.refusal == nullptr) {
            ASSERT_EQ(cut.code, 0) << cut.err;
            SpriteImage sprite;
            std::string error;
            const Bytes bytes = readBytes("out.spr");
            ASSERT_TRUE(decodeSprite(SpriteForm::Raw, bytes.data(), bytes.size(), PixelFormat::Rgb565, sprite, error));
            EXPECT_EQ(sprite.pixels, std::vector<Pixel16>{0xF800});
            continue;
        }
        EXPECT_EQ(cut.code, 1);
        EXPECT_NE(cut.err.find(c.refusal), std::string::npos) << cut.err;
        EXPECT_FALSE(fileExists("out.spr"));
        const ToolRun topcx = sprtool({"topcx", c.name, "out.pcx"});
        EXPECT_EQ(topcx.code, 1) << topcx.err;
    }
}

// A progressive JPEG whose last scan is repeated `extra` times.
Bytes withRepeatedLastScan(const Bytes& jpeg, int extra) {
    std::size_t lastScan = 0;
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) lastScan = i;
    const std::size_t end = jpeg.size() - 2;  // before the end marker
    Bytes out(jpeg.begin(), jpeg.begin() + long(end));
    for (int i = 0; i < extra; ++i) out.insert(out.end(), jpeg.begin() + long(lastScan), jpeg.begin() + long(end));
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

// A Huffman-coded JPEG spends at least a bit on each block: a file far too
// short for the size its frame declares is refused before decoding, and
// real JPEGs of one flat colour, the densest there are, still decode.
TEST_F(SprtoolHostile, AJpegTooShortForItsFrameIsRefusedByItsLength) {
    const char* made[] = {
        "convert -size 2048x2048 xc:#336699 -quality 5 flat.jpg",
        "convert -size 2048x2048 xc:#336699 -quality 5 -interlace JPEG -define jpeg:optimize-coding=true flat-p.jpg",
        "convert -size 2048x2048 xc:gray40 -colorspace Gray -define jpeg:optimize-coding=true flat-g.jpg",
        "convert -size 2048x2048 xc:#336699 -sampling-factor 4x2 -define jpeg:optimize-coding=true flat-s.jpg",
    };
    for (const char* command : made) ASSERT_EQ(std::system(command), 0) << command;
    for (const char* flat : {"flat.jpg", "flat-p.jpg", "flat-g.jpg", "flat-s.jpg"}) {
        const ToolRun r = sprtool({"cut", flat, "2040", "2040", "8", "8", "o.spr"});
        EXPECT_EQ(r.code, 0) << flat << ": " << r.err;
    }
    // The baseline file's first kilobyte, its frame saying 8192 x 8192.
    Bytes claims = readBytes("flat.jpg");
    claims.resize(1024);
    for (std::size_t i = 2; i + 9 < claims.size(); ++i)
        if (claims[i] == 0xFF && claims[i + 1] == 0xC0) {
            claims[i + 5] = claims[i + 7] = 0x20, claims[i + 6] = claims[i + 8] = 0;
            break;
        }
    writeBytes("claims.jpg", claims);
    const ToolRun refused = sprtool({"cut", "claims.jpg", "0", "0", "8", "8", "o.spr"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("says it is 8192 x 8192 but its 1024 bytes cannot hold"), std::string::npos)
        << refused.err;
}

TEST_F(SprtoolHostile, AJpegOfMoreScansThanAnyRealOneIsRefused) {
    ASSERT_EQ(std::system("convert -size 16x16 gradient:red-blue -interlace JPEG p.jpg"), 0);
    const Bytes real = readBytes("p.jpg");
    writeBytes("many.jpg", withRepeatedLastScan(real, 1100));
    writeBytes("some.jpg", withRepeatedLastScan(real, 20));
    EXPECT_EQ(sprtool({"cut", "p.jpg", "0", "0", "16", "16", "p.spr"}).code, 0);
    EXPECT_EQ(sprtool({"cut", "some.jpg", "0", "0", "16", "16", "some.spr"}).code, 0);
    const ToolRun many = sprtool({"cut", "many.jpg", "0", "0", "16", "16", "many.spr"});
    EXPECT_EQ(many.code, 1);
    EXPECT_NE(many.err.find("more than 1024 scans"), std::string::npos) << many.err;
}

// Options that cannot go together are usage errors, said by their names,
// before any file is read (none of these pictures exists).
TEST_F(SprtoolHostile, OptionsThatCannotGoTogetherAreUsageErrors) {
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    };
    const Case cases[] = {
        {{"pack", "none.SPR", "-o", "p.png", "--json", "p.json", "--max-size", "16", "--extrude", "8"},
         "--max-size 16 leaves no pixel inside --extrude 8 on each side"},
        {{"auto", "none.pcx", "--cells", "8,8", "--join", "2"}, "--join does not go with --cells"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ToolRun r = sprtool(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("none."), std::string::npos) << r.err;
    }
    // One pixel inside the edges is a page.
    const ToolRun fits =
        sprtool({"pack", "none.SPR", "-o", "p.png", "--json", "p.json", "--max-size", "17", "--extrude", "8"});
    EXPECT_EQ(fits.code, 1) << "on to the missing sprite: " << fits.err;
}

TEST_F(SprtoolHostile, OutputsThatAreTheInputOrAStreamOrAFifo) {
    const Bytes picture = readBytes("pic.pcx");
    struct Case {
        std::vector<std::string> args;
        const char* refusal;
    };
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    const Case cases[] = {
        {{"cut", "pic.pcx", "0", "0", "1", "1", "PIC.PCX"}, "is the same file as pic.pcx"},
        {{"cut", "pic.pcx", "0", "0", "1", "1", "./pic.pcx"}, "is the same file as pic.pcx"},
        {{"topcx", "pic.pcx", "pic.pcx"}, "is the same file"},
        {{"grid", "pic.pcx", "2", "1", "--json", "pic.pcx"}, "is the same file"},
        {{"grid", "pic.pcx", "2", "1", "--json", "3.spr", "--first", "2"}, "is the same file as 3.SPR"},
        {{"cut", "pic.pcx", "0", "0", "1", "1", "pipe"}, "a FIFO that nobody reads"},
    };
    for (const Case& c : cases) {
        const ToolRun r = sprtool(c.args);
        EXPECT_EQ(r.code, 1) << testing::PrintToString(c.args);
        EXPECT_NE(r.err.find(c.refusal), std::string::npos) << r.err;
    }
    EXPECT_EQ(readBytes("pic.pcx"), picture);
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"pic.pcx", "pipe"})) << "nothing was written";

    const ToolRun toStdout = sprtool({"cut", "pic.pcx", "1", "1", "2", "2", "-", "--run"});
    ASSERT_EQ(toStdout.code, 0) << toStdout.err;
    ASSERT_EQ(sprtool({"cut", "pic.pcx", "1", "1", "2", "2", "file.spr", "--run"}).code, 0);
    EXPECT_EQ(Bytes(toStdout.out.begin(), toStdout.out.end()), readBytes("file.spr"));
}

// Sprite names in a folder whose name is not UTF-8 cannot go into JSON: the
// run stops before it writes any sprite, with a line, not an abort.
TEST_F(SprtoolHostile, NamesJsonCannotHoldStopTheRunBeforeItWrites) {
    const std::string latin1 = "caf\xE9";
    const ToolRun r = sprtool({"grid", "pic.pcx", "2", "1", "--json", "atlas.json", "--dir", latin1});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("not valid UTF-8"), std::string::npos) << r.err;
    EXPECT_FALSE(fileExists("atlas.json"));
    EXPECT_FALSE(fileExists(latin1 + "/0.SPR"));
}

// sprtool copied elsewhere, with no module, a cut-short copy of it, or a
// stranger's module beside it: each refused with a line naming it, and no
// code of the stranger runs.
TEST_F(SprtoolHostile, OnlyItsOwnModuleIsLoaded) {
    // A 1 x 1 BMP of 24 bits: a kind only the image module decodes.
    writeBytes("x.bmp",
               {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0,    24, 0,
                0,   0,   0,  0, 4, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0,  0});
    // A sprite written as PNG: the codec module's work.
    writeBytes("x.SPR", {1, 0, 1, 0, 0x00, 0xF8});
    ASSERT_EQ(std::system("cp " SPRTOOL_PROGRAM " sprtool"), 0);
    const struct {
        const char* module;  // its file beside sprtool
        const char* built;   // the one the build made
        const char* what;
        const char* command;
    } modules[] = {
        {"sprtool-images.so", SPRTOOL_MODULE, "image module", "./sprtool cut x.bmp 0 0 1 1 o.out"},
        {"sprtool-codecs.so", CODEC_MODULE, "codec module", "./sprtool topng x.SPR o.out"},
    };
    for (const auto& m : modules) {
        SCOPED_TRACE(m.module);
        const std::string run = std::string(m.command) + " 2>err.txt; echo $? >code.txt";
        const auto attempt = [&](const std::string& setUp) {
            std::remove("err.txt");
            std::remove(m.module);
            if (!setUp.empty()) {
                EXPECT_EQ(std::system(setUp.c_str()), 0) << setUp;
            }
            EXPECT_EQ(std::system(run.c_str()), 0);
            const Bytes code = readBytes("code.txt"), err = readBytes("err.txt");
            return std::make_pair(std::string(code.begin(), code.end()), std::string(err.begin(), err.end()));
        };
        const std::string notOurs = std::string("not the ") + m.what + " this sprtool was built with";
        const std::pair<std::string, std::string> cases[] = {
            {"", std::string(m.module) + ": No such file"},
            {std::string("head -c 3000 ") + m.built + " >" + m.module, notOurs},
            {std::string("cp " PLANTED_MODULE " ") + m.module, notOurs},
        };
        for (const auto& [setUp, reason] : cases) {
            const auto [code, err] = attempt(setUp);
            EXPECT_EQ(code, "1\n") << setUp << ": " << err;
            EXPECT_NE(err.find(reason), std::string::npos) << err;
            EXPECT_FALSE(fileExists("o.out"));
        }
        EXPECT_FALSE(fileExists("planted-ran")) << "the planted module's code ran";
        const auto [code, err] = attempt(std::string("cp ") + m.built + " " + m.module);
        EXPECT_EQ(code, "0\n") << err;
        EXPECT_TRUE(fileExists("o.out"));
        std::remove("o.out");
    }
}

}  // namespace

namespace {

// A failed allocation, here under a limit on the address space, ends the
// run with a line and exit code 1, never an abort.
// A run that would make more sprite files than any sheet needs is refused,
// grid's before any pixel is decoded (this picture ends halfway), however
// few of its cells --skip-empty would keep.
TEST_F(SprtoolHostile, RunsOfMoreFilesThanAnySheetNeedsAreRefused) {
    // Dots one pixel apart: 1025 x 1024 separate objects.
    RgbPicture dots{2050, 2048, Bytes(2050 * 2048 * 3, 0)};
    for (int y = 0; y < dots.height; y += 2)
        for (int x = 0; x < dots.width; x += 2) dots.rgb[(std::size_t(y) * 2050 + std::size_t(x)) * 3] = 200;
    writePicture("dots.pcx", dots);
    Bytes half = readBytes("dots.pcx");
    half.resize(half.size() / 2);
    writeBytes("half.pcx", half);
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* reason;
    };
    const Case cases[] = {
        {{"grid", "half.pcx", "1", "1", "--skip-empty", "--dir", "out"},
         2,
         "are 4198400, more than the 1048576 sprite files one run writes; take larger cells"},
        {{"grid", "half.pcx", "2", "1", "--skip-empty", "--dir", "out"}, 2, "are 2099200"},
        {{"auto", "dots.pcx", "--dir", "out"}, 1, "holds 1049600 objects, more than the 1048576"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ToolRun r = sprtool(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_FALSE(fileExists("out")) << "nothing was made";
    }
    // As many cells as a run writes are cut.
    writePicture("black.pcx", solidPicture(1024, 1024, 0, 0, 0));
    const ToolRun atTheLimit = sprtool({"grid", "black.pcx", "1", "1", "--skip-empty", "--dir", "out"});
    EXPECT_EQ(atTheLimit.code, 0) << atTheLimit.err;
}

// sprtool with ARGUMENTS under a 100 MB limit ends with exit code 1 and
// the one line every command gives when memory runs out.
[[maybe_unused]] void expectOutOfMemory(const std::string& arguments) {
    const std::string command = "ulimit -v 100000; " SPRTOOL_PROGRAM " " + arguments + " 2>err.txt; echo $? >code.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const Bytes code = readBytes("code.txt"), err = readBytes("err.txt");
    EXPECT_EQ(std::string(code.begin(), code.end()), "1\n");
    EXPECT_EQ(std::string(err.begin(), err.end()), "sprtool: out of memory\n");
}

TEST_F(SprtoolHostile, RunningOutOfMemoryIsAnErrorNotAnAbort) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#else
    // An 8192 x 8192 PCX of one colour: one coded line, repeated.
    const RgbPicture line = solidPicture(8192, 1, 30, 60, 90);
    Bytes pcx = encodePcx(line.width, line.height, line.rgb.data());
    const Bytes codedLine(pcx.begin() + kPcxHeaderSize, pcx.end());
    pcx[10] = 0xFF, pcx[11] = 0x1F;  // the last row is 8191
    for (int y = 1; y < 8192; ++y) pcx.insert(pcx.end(), codedLine.begin(), codedLine.end());
    writeBytes("big.pcx", pcx);
    // A PNG of that size too: its picture is taken in a callback the codec
    // module calls, and what it throws must not cross into the module,
    // whose C++ runtime is not sprtool's. Rows of 256 pixels repeated, so
    // that the file is small but no deflate stream could be shorter.
    image_files::RgbaImage sheet{8192, 8192, std::vector<uint8_t>(std::size_t{8192} * 8192 * 4), false};
    for (std::size_t i = 0; i < sheet.rgba.size(); ++i)
        sheet.rgba[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>((i % 1024) * 37 + i / 32768 % 2);
    std::string error;
    ASSERT_TRUE(image_files::writePng("big.png", sheet, error)) << error;
    sheet = {};
    // auto holds the whole picture, 128 MiB in 16 bits: more than the limit.
    for (const char* picture : {"big.pcx", "big.png"}) {
        SCOPED_TRACE(picture);
        expectOutOfMemory(std::string("auto ") + picture + " --dir objects");
        EXPECT_FALSE(fileExists("objects/0.SPR"));
    }
    // cut decodes only as far as its box, a row at a time: within the limit.
    ASSERT_EQ(std::system("ulimit -v 100000; " SPRTOOL_PROGRAM " cut big.pcx 0 0 8 8 o.spr 2>err.txt"), 0)
        << readBytes("err.txt").size() << " bytes on stderr";
    const std::vector<Pixel16> box(64, fromRgb888(PixelFormat::Rgb565, 30, 60, 90));
    EXPECT_EQ(readBytes("o.spr"), encodeSprite(SpriteForm::Raw, box.data(), 8, 8, PixelFormat::Rgb565));
#endif
}

#if !defined(__SANITIZE_ADDRESS__)
// Small run-length coded files of 8192 x 8192, whose decoded surface
// (256 MiB) the image module's library cannot get under the limit.
Bytes runCodedTga() {
    Bytes b = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put16(b, 8192), put16(b, 8192), b.insert(b.end(), {24, 0x20});
    for (int packet = 0; packet < 8192 * 8192 / 128; ++packet) b.insert(b.end(), {0xFF, 40, 80, 120});
    return b;
}
Bytes runCodedBmp() {
    Bytes rows;
    for (int y = 0; y < 8192; ++y) {
        for (int left = 8192; left > 0; left -= 255) rows.insert(rows.end(), {uint8_t(std::min(left, 255)), 1});
        rows.insert(rows.end(), {0, 0});
    }
    rows.insert(rows.end(), {0, 1});
    Bytes b = {'B', 'M'};
    put32(b, unsigned(14 + 40 + 1024 + rows.size())), put32(b, 0), put32(b, 14 + 40 + 1024);
    put32(b, 40), put32(b, 8192), put32(b, 8192), put16(b, 1), put16(b, 8), put32(b, 1 /* RLE8 */);
    put32(b, unsigned(rows.size())), put32(b, 2835), put32(b, 2835), put32(b, 256), put32(b, 0);
    for (int i = 0; i < 256; ++i) b.insert(b.end(), {uint8_t(i), uint8_t(255 - i), 60, 0});
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}
#endif

// The image module's library says only "Out of memory" when an allocation
// fails; sprtool says what it says of every other.
TEST_F(SprtoolHostile, TheImageModuleRunningOutOfMemoryIsOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#else
    const std::pair<const char*, Bytes> pictures[] = {{"big.tga", runCodedTga()}, {"big.bmp", runCodedBmp()}};
    for (const auto& [name, bytes] : pictures) {
        SCOPED_TRACE(name);
        writeBytes(name, bytes);
        expectOutOfMemory(std::string("topcx ") + name + " o.pcx");
        EXPECT_FALSE(fileExists("o.pcx"));
    }
#endif
}

}  // namespace

namespace {

// Runs cutting into one folder at once, without --force: a run that
// reports success wrote every one of its files, and no file of it was
// replaced by another run.
TEST_F(SprtoolHostile, RunsAtOnceIntoOneFolderNeverOverwriteEachOther) {
    constexpr int kRuns = 8;
    for (int i = 0; i < kRuns; ++i)
        writePicture("p" + std::to_string(i) + ".pcx", solidPicture(20, 20, uint8_t(10 + 20 * i), 5, 5));
    pid_t runs[kRuns];
    for (int i = 0; i < kRuns; ++i) {
        runs[i] = fork();
        if (runs[i] == 0) {
            std::ostringstream out, err;
            _exit(runSprtool({"grid", "p" + std::to_string(i) + ".pcx", "1", "1", "--dir", "out"}, out, err));
        }
    }
    int succeeded = 0;
    for (int i = 0; i < kRuns; ++i) {
        int status = 0;
        ASSERT_EQ(waitpid(runs[i], &status, 0), runs[i]);
        ASSERT_TRUE(WIFEXITED(status));
        const int code = WEXITSTATUS(status);
        EXPECT_TRUE(code == 0 || code == 1) << code;
        if (code != 0) continue;
        ++succeeded;
        const std::string expected = "p" + std::to_string(i) + ".pcx";
        ASSERT_EQ(sprtool({"cut", expected, "0", "0", "1", "1", "mine.spr"}).code, 0);
        const Bytes mine = readBytes("mine.spr");
        for (int n = 0; n < 400; ++n)
            ASSERT_EQ(readBytes("out/" + std::to_string(n) + ".SPR"), mine) << "run " << i << " reported success";
    }
    EXPECT_LE(succeeded, 1);
}

}  // namespace
