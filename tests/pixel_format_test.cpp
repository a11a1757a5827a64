/*
 * Checks the conversions between 8-bit colour, 16-bit pixels and sprite words in both layouts,
 * mostly against tables of worked values. Zero is kept for pure black, so dark colours must not
 * collapse into it. A 555 pixel sits one bit higher in its sprite word, while a 565 pixel is
 * stored as it is.
 */
#include "formats/pixel_format.h"

#include <gtest/gtest.h>

namespace {

constexpr auto k555 = PixelFormat::Rgb555;
constexpr auto k565 = PixelFormat::Rgb565;

struct ColourCase {
    uint8_t r, g, b;
    Pixel16 rgb555, rgb565;
};

TEST(PixelFormat, FromRgb888) {
    // A component from 1 to 7 converts as if it were 8. Green 5 thus gives 8 >> 2 = 2 in 565,
    // which is 0x0040, where plain truncation would give 1.
    const ColourCase cases[] = {
        {0, 0, 0, 0x0000, 0x0000},   {1, 0, 0, 0x0400, 0x0800},   {0, 0, 1, 0x0001, 0x0001},
        {4, 4, 4, 0x0421, 0x0841},   {7, 7, 7, 0x0421, 0x0841},   {8, 8, 8, 0x0421, 0x0841},
        {0, 5, 0, 0x0020, 0x0040},   {0, 12, 0, 0x0020, 0x0060},  {255, 255, 255, 0x7FFF, 0xFFFF},
        {255, 0, 0, 0x7C00, 0xF800}, {0, 255, 0, 0x03E0, 0x07E0}, {0, 0, 255, 0x001F, 0x001F},
        {16, 5, 0, 0x0820, 0x1040},  {16, 6, 0, 0x0820, 0x1040},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")");
        EXPECT_EQ(fromRgb888(k555, c.r, c.g, c.b), c.rgb555);
        EXPECT_EQ(fromRgb888(k565, c.r, c.g, c.b), c.rgb565);
    }
}

TEST(PixelFormat, OnlyPureBlackBecomesZero) {
    // The steps 3 and 5 both divide 255, so the coarser green and blue sweeps still reach 0 and
    // 255.
    for (int r = 0; r < 256; r += 1)
        for (int g = 0; g < 256; g += 3)
            for (int b = 0; b < 256; b += 5) {
                const bool black = r == 0 && g == 0 && b == 0;
                ASSERT_EQ(fromRgb888(k555, uint8_t(r), uint8_t(g), uint8_t(b)) == 0, black);
                ASSERT_EQ(fromRgb888(k565, uint8_t(r), uint8_t(g), uint8_t(b)) == 0, black);
                ASSERT_EQ(fromRgb888(k555, uint8_t(r), uint8_t(g), uint8_t(b)) & 0x8000, 0);
            }
}

struct WordCase {
    PixelFormat format;
    uint16_t in, out;
};

TEST(PixelFormat, SpriteWords) {
    const WordCase toWord[] = {
        {k555, 0x7FFF, 0xFFFE}, {k555, 0x001F, 0x003E}, {k555, 0, 0}, {k565, 0xFFFF, 0xFFFF}, {k565, 0x1234, 0x1234}};
    for (const auto& c : toWord) EXPECT_EQ(toSpriteWord(c.format, c.in), c.out) << std::hex << c.in;

    // Includes words written under one layout and read under the other.
    const WordCase fromWord[] = {{k555, 0xFFFE, 0x7FFF}, {k555, 0xFFFF, 0x7FFF}, {k555, 0x0001, 0x0000},
                                 {k555, 0x001F, 0x000F}, {k565, 0x003E, 0x003E}, {k565, 0xFFFE, 0xFFFE},
                                 {k565, 0xABCD, 0xABCD}};
    for (const auto& c : fromWord) EXPECT_EQ(fromSpriteWord(c.format, c.in), c.out) << std::hex << c.in;
}

TEST(PixelFormat, RoundTripKeepsEveryPixelTheReaderCanMake) {
    // The counter is wider than 16 bits because a uint16_t would wrap at 0xFFFF and the loop would
    // not end.
    for (uint32_t v = 0; v <= 0xFFFF; ++v) {
        const auto p = static_cast<Pixel16>(v);
        ASSERT_EQ(fromSpriteWord(k565, toSpriteWord(k565, p)), p);
        ASSERT_EQ(fromSpriteWord(k555, toSpriteWord(k555, p)), p & 0x7FFF);
    }
}

}  // namespace
