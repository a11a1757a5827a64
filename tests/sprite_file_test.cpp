/*
 * Checks the sprite encoder and decoder against each other and against bytes written out by hand.
 * The raw form is a width, a height and the pixels, as 16-bit words with the low byte first. The
 * run form puts a flag byte of 1 before the size and codes each row as runs: a nonzero word n is
 * followed by n pixels, and a word 0 by a count of zero pixels. Layout tests come first, then
 * round trips, then what the reader tolerates and what it refuses. Tests of reading go through
 * decode, which plants a marker width in the sprite beforehand.
 */
#include "formats/sprite_file.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "demo/demo_pictures.h"
#include "formats/limits.h"

namespace {

constexpr auto k555 = PixelFormat::Rgb555;
constexpr auto k565 = PixelFormat::Rgb565;

using Bytes = std::vector<uint8_t>;

// Splits each word low byte first whatever the host's byte order, so 0xF800 becomes 00 F8 as in
// the file.
std::vector<uint8_t> words(std::initializer_list<uint16_t> list) {
    Bytes out;
    for (uint16_t w : list) out.insert(out.end(), {uint8_t(w & 0xFF), uint8_t(w >> 8)});
    return out;
}

// Takes its first argument by value, so the caller's vector stays as it was.
Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Result {
    bool ok;
    std::string error;
    SpriteImage sprite;
};

// The width is set to 77 before the call. No file in these tests declares that width, so finding
// 77 afterwards means the decoder did not store one.
Result decode(SpriteForm form, const Bytes& file, PixelFormat format = k565) {
    Result r;
    r.sprite.width = 77;  // shows whether a refused file touched it
    r.ok = decodeSprite(form, file.data(), file.size(), format, r.sprite, r.error);
    return r;
}

// A 4 x 2 picture with zeros at both ends of its first row. That row's last zero and the next
// row's three lie together in memory, yet must be coded as 0 1 and 0 3, not as 0 4, because runs
// end with their row.
const std::vector<Pixel16> kExample = {0x0000, 0xF800, 0x07E0, 0x0000, 0x0000, 0x0000, 0x0000, 0x001F};

TEST(SpriteFile, WorkedExampleByteForByte) {
    // After the flag, width 4 and height 2, the first row reads 0 1 (one zero), 2 F800 07E0 (two
    // pixels), 0 1. The second reads 0 3, 1 001F. That is 5 bytes and 11 words, 27 in all, against
    // 4 + 8 * 2 = 20 for raw.
    const Bytes run = {0x01, 0x04, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0xF8, 0xE0,
                       0x07, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x01, 0x00, 0x1F, 0x00};
    const Bytes raw =
        concat({0x04, 0x00, 0x02, 0x00}, words({0x0000, 0xF800, 0x07E0, 0x0000, 0x0000, 0x0000, 0x0000, 0x001F}));
    EXPECT_EQ(encodeSprite(SpriteForm::Run, kExample.data(), 4, 2, k565), run);
    EXPECT_EQ(encodeSprite(SpriteForm::Raw, kExample.data(), 4, 2, k565), raw);
    EXPECT_EQ(run.size(), 27u);
    EXPECT_EQ(raw.size(), 20u);

    // Under Rgb555 the words change, the runs do not.
    const std::vector<Pixel16> example555 = {0, 0x7C00, 0x03E0, 0, 0, 0, 0, 0x001F};
    // A 15-bit pixel is stored one bit to the left, so 0x7C00 is written as 0xF800 and 0x001F as
    // 0x003E. Counts are not shifted.
    const Bytes run555 =
        concat({0x01, 0x04, 0x00, 0x02, 0x00}, words({0, 1, 2, 0xF800, 0x07C0, 0, 1, 0, 3, 1, 0x003E}));
    EXPECT_EQ(encodeSprite(SpriteForm::Run, example555.data(), 4, 2, k555), run555);
}

TEST(SpriteFile, RunFormRows) {
    struct Case {
        const char* what;
        std::vector<Pixel16> pixels;
        int16_t width, height;
        std::vector<uint16_t> runs;
    };
    // The last column lists the words expected after the header. In the one-pixel-wide case every
    // row starts its own run, so the zeros above and below the 9 are never joined.
    const Case cases[] = {
        {"all zero row", {0, 0, 0, 0, 0}, 5, 1, {0, 5}},
        {"no zero in the row", {1, 2, 3}, 3, 1, {3, 1, 2, 3}},
        {"one pixel wide", {0, 9, 0}, 1, 3, {0, 1, 1, 9, 0, 1}},
        {"alternating", {5, 0, 6, 0}, 4, 1, {1, 5, 0, 1, 1, 6, 0, 1}},
        {"nothing captured", {}, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The high bytes of the size are fixed at 0, so a case added here must keep both sides
        // below 256.
        Bytes expected = {1, uint8_t(c.width), 0, uint8_t(c.height), 0};
        for (uint16_t w : c.runs) expected.insert(expected.end(), {uint8_t(w & 0xFF), uint8_t(w >> 8)});
        EXPECT_EQ(encodeSprite(SpriteForm::Run, c.pixels.data(), c.width, c.height, k565), expected);
    }
    // With no pixels to read, a null pixel pointer has to be accepted.
    EXPECT_EQ(encodeSprite(SpriteForm::Raw, nullptr, 0, 0, k565), (Bytes{0, 0, 0, 0}));
}

TEST(SpriteFile, RoundTripsInBothFormsUnderBothLayouts) {
    // Objects on black, and salt: runs of 1 to 9 pixels, zero or not, at
    // every offset of the row, up to its last pixel.
    const RgbPicture objects = makeObjectsPicture(97, 61, 7);
    std::vector<uint8_t> salt;
    // The standard fixes this generator's sequence for a given seed, so a failure repeats on the
    // next run.
    std::mt19937 random(5);
    for (bool on = false; salt.size() < objects.rgb.size(); on = !on)
        for (auto n = 1 + random() % 9; n > 0 && salt.size() < objects.rgb.size(); --n)
            salt.insert(salt.end(), {uint8_t(on ? 40 + random() % 200 : 0), uint8_t(random()), uint8_t(on ? 9 : 0)});
    const std::vector<uint8_t>* pictures[] = {&objects.rgb, &salt};
    for (const std::vector<uint8_t>* rgb : pictures)
        for (PixelFormat format : {k555, k565}) {
            // Colours are cut to 16 bits before encoding, so the loss from 24 bits stays out of
            // the comparison and the decoded pixels must match exactly.
            std::vector<Pixel16> pixels;
            for (std::size_t i = 0; i < rgb->size(); i += 3)
                pixels.push_back(fromRgb888(format, (*rgb)[i], (*rgb)[i + 1], (*rgb)[i + 2]));
            for (SpriteForm form : {SpriteForm::Raw, SpriteForm::Run}) {
                SCOPED_TRACE(std::string(rgb == &salt ? "salt " : "objects ") + pixelFormatName(format) + " " +
                             spriteFormName(form));
                const Bytes file = encodeSprite(form, pixels.data(), 97, 61, format);
                // The format has to be the one used for encoding, since the stored words depend on
                // it.
                const Result r = decode(form, file, format);
                ASSERT_TRUE(r.ok) << r.error;
                EXPECT_EQ(r.sprite.width, 97);
                EXPECT_EQ(r.sprite.height, 61);
                EXPECT_EQ(r.sprite.pixels, pixels);
            }
        }
}

TEST(SpriteFile, RunFormReaderRules) {
    struct Case {
        const char* what;
        Bytes file;
        std::vector<Pixel16> expected;
    };
    // In the first case the width is 3 and the run says 5: pixels 1, 2, 3 are kept, 4 and 5 are
    // consumed but dropped, and the next word, 3, opens the second row. Had reading stopped at the
    // row's end, 4 would have been taken for a count.
    const Case cases[] = {
        {"a run past the row's end is read whole, the next row starts anew",
         concat({1, 3, 0, 2, 0}, words({5, 1, 2, 3, 4, 5, 3, 7, 8, 9})),
         {1, 2, 3, 7, 8, 9}},
        {"a zero run of count 0 is skipped", concat({1, 3, 0, 1, 0}, words({1, 4, 0, 0, 0, 1, 1, 6})), {4, 0, 6}},
        {"a zero run past the row's end", concat({1, 2, 0, 2, 0}, words({0, 40, 2, 1, 2})), {0, 0, 1, 2}},
        {"words of a pixel run are pixels whatever they are", concat({1, 2, 0, 1, 0}, words({2, 0, 3})), {0, 3}},
        {"bytes after the last row are not read", concat({1, 1, 0, 1, 0}, words({1, 9, 0xFFFF, 0xFFFF})), {9}},
    };
    for (const auto& c : cases) {
        const Result r = decode(SpriteForm::Run, c.file);
        ASSERT_TRUE(r.ok) << c.what << ": " << r.error;
        EXPECT_EQ(r.sprite.pixels, c.expected) << c.what;
    }
}

TEST(SpriteFile, HeadersWithoutPixels) {
    // Width or height of 0 or less: a sprite with no pixels, nothing more read.
    for (auto [w, h] : {std::pair<int16_t, int16_t>{0, 5}, {5, 0}, {-1, 3}, {3, int16_t(0x8000)}}) {
        // Negative sizes are written as their two's complement: -1 gives FF FF and 0x8000 gives 00
        // 80. The decoder must hand them back as they are, not clamped to 0.
        const Bytes raw = {uint8_t(w & 0xFF), uint8_t(uint16_t(w) >> 8), uint8_t(h & 0xFF), uint8_t(uint16_t(h) >> 8)};
        for (SpriteForm form : {SpriteForm::Raw, SpriteForm::Run}) {
            const Bytes file = form == SpriteForm::Raw ? raw : concat({1}, raw);
            const Result r = decode(form, file);
            ASSERT_TRUE(r.ok) << r.error;
            EXPECT_EQ(r.sprite.width, w);
            EXPECT_EQ(r.sprite.height, h);
            EXPECT_TRUE(r.sprite.pixels.empty());
        }
    }
}

TEST(SpriteFile, RefusedFilesLeaveTheSpriteAlone) {
    const Bytes raw = encodeSprite(SpriteForm::Raw, kExample.data(), 4, 2, k565);
    const Bytes run = encodeSprite(SpriteForm::Run, kExample.data(), 4, 2, k565);
    // Every truncation of a valid file is refused.
    for (std::size_t length = 0; length < raw.size(); ++length) {
        const Result r = decode(SpriteForm::Raw, Bytes(raw.begin(), raw.begin() + long(length)));
        EXPECT_FALSE(r.ok) << "raw cut at " << length;
        EXPECT_EQ(r.sprite.width, 77);
    }
    for (std::size_t length = 0; length < run.size(); ++length)
        EXPECT_FALSE(decode(SpriteForm::Run, Bytes(run.begin(), run.begin() + long(length))).ok)
            << "run cut at " << length;

    struct Case {
        const char* what;
        SpriteForm form;
        Bytes file;
        const char* reason;
    };
    // Each refusal must come from its own check, hence the piece of message beside it. A 3 x 3 raw
    // file needs 4 + 9 * 2 = 22 bytes. A raw file read as run form shows the low byte of its
    // width, here 4, as the flag. Nine rows need at least one run of two words each, and that file
    // holds two words in total.
    const Case cases[] = {
        {"raw header larger than the bound", SpriteForm::Raw, {0xFF, 0x7F, 0xFF, 0x7F}, "more than the"},
        {"run header larger than the bound", SpriteForm::Run, {1, 0xFF, 0x7F, 0xFF, 0x7F}, "more than the"},
        {"raw file too short for its header's size", SpriteForm::Raw, concat({3, 0, 3, 0}, words({1, 2})), "needs 22"},
        {"form flag other than 1", SpriteForm::Run, concat({2, 1, 0, 1, 0}, words({1, 5})), "form flag is 2"},
        {"raw file read as run form", SpriteForm::Run, raw, "form flag is 4"},
        {"fewer bytes than rows", SpriteForm::Run, concat({1, 1, 0, 9, 0}, words({0, 1})), "too short for 9 rows"},
    };
    for (const auto& c : cases) {
        const Result r = decode(c.form, c.file);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.what << ": " << r.error;
        EXPECT_EQ(r.sprite.width, 77) << c.what;
    }
}

// The raw form has no flag, so only the size can give the mistake away: 1025 x 512 pixels would
// take 1049604 bytes with the header, and the file has 27.
TEST(SpriteFile, RunFileReadAsRawFormGivesWrongHeaderNotACrash) {
    // Its first bytes 01 04 00 02 read as width 0x0401 and height 0x0200:
    // far more pixels than the file holds.
    const Bytes run = encodeSprite(SpriteForm::Run, kExample.data(), 4, 2, k565);
    const Result r = decode(SpriteForm::Raw, run);
    EXPECT_FALSE(r.ok);
}

}  // namespace
