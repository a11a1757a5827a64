/*
 * Checks how a 640 x 480 frame of 16-bit pixels is placed and enlarged on a 32-bit surface.
 * placeFrame picks the rectangle, makeUpscaler takes it, and upscaleRows or upscaleBlock then
 * draws. The drawing tests divide surface positions back to frame positions to work out what each
 * pixel must hold, margins included. The last test draws one frame by table and by direct widening
 * and compares the two.
 */
#include "platform/sdl/upscale.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::sdl::Placement;

TEST(Upscale, PlacesTheFrameWholeNumberedAndCentred) {
    struct Case {
        int width, height;
        Placement expected;
    };
    // For 1920 x 1080, 1080 / 480 allows a scale of 2, and the spare 640 and 120 pixels are halved
    // into left 320 and top 60. For 400 x 240 the height forces half size, 320 wide, which leaves
    // 40 on each side.
    const Case cases[] = {
        {1280, 1024, {0, 32, 1280, 960}},    // twice, letterboxed top and bottom
        {1920, 1080, {320, 60, 1280, 960}},  // twice: three times would not fit the height
        {640, 480, {0, 0, 640, 480}},       {800, 600, {80, 60, 640, 480}},
        {320, 240, {0, 0, 320, 240}},  // smaller screens shrink it, keeping its shape
        {400, 240, {40, 0, 320, 240}},
    };
    for (const Case& c : cases) {
        const Placement p = platform::sdl::placeFrame(c.width, c.height);
        EXPECT_EQ((std::vector<int>{p.left, p.top, p.width, p.height}),
                  (std::vector<int>{c.expected.left, c.expected.top, c.expected.width, c.expected.height}))
            << c.width << " x " << c.height;
    }
}

TEST(Upscale, EachFramePixelBecomesABlockThroughTheTable) {
    for (int scale : {1, 2, 3}) {
        SCOPED_TRACE(scale);
        // The 10 and 4 spare pixels are too few for the next scale, so they become margins of 5
        // and 2, the left and top used below.
        const int width = 640 * scale + 10, height = 480 * scale + 4;
        const auto upscaler = platform::sdl::makeUpscaler(platform::sdl::placeFrame(width, height));
        std::vector<uint16_t> frame(640 * 480);
        for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = uint16_t(i * 7);
        std::vector<uint32_t> table(65536);
        // The high byte makes every entry nonzero, so even a drawn pixel of value 0 differs from
        // the untouched surface.
        for (uint32_t v = 0; v < 65536; ++v) table[v] = v | 0xAB000000u;
        std::vector<uint32_t> surface(std::size_t(width * height), 0);
        // Rows 100 to 199 only: the rest of the surface stays as it was.
        platform::sdl::upscaleRows(upscaler, frame.data(), 100, 200, table.data(),
                                   reinterpret_cast<uint8_t*>(surface.data()), width * 4);
        const int left = 5, top = 2;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int fx = (x - left) / scale, fy = (y - top) / scale;
                // The test of x against left is needed because division rounds towards zero: at
                // scale 3, x = 3 gives (3 - 5) / 3 = 0, which would pass for column 0.
                const bool drawn = x >= left && y >= top && fx < 640 && fy >= 100 && fy < 200;
                const uint32_t expected = drawn ? table[frame[std::size_t(fy * 640 + fx)]] : 0;
                ASSERT_EQ(surface[std::size_t(y * width + x)], expected) << x << ", " << y;
            }
    }
}

}  // namespace

namespace {

// A block of the frame lands on its own rectangle of the surface, in both
// ways of widening; nothing else is written.
TEST(Upscale, ABlockWritesOnlyItsRectangle) {
    using platform::sdl::Widening;
    // Left, top, right and bottom, the last two exclusive: 96 x 32 frame pixels, which at scale 2
    // cover 192 x 64 from (128, 192).
    const platform::sdl::FrameRect block{64, 96, 160, 128};
    for (int scale : {1, 2, 3}) {
        for (bool simd : {false, true}) {
            if (simd && scale != 2) continue;
            SCOPED_TRACE(testing::Message() << scale << (simd ? " simd" : " table"));
            const int width = 640 * scale, height = 480 * scale;
            auto upscaler = platform::sdl::makeUpscaler(platform::sdl::placeFrame(width, height));
            if (simd) upscaler.widening = Widening::Rgb565ToArgb;
            std::vector<uint16_t> frame(640 * 480);
            for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = uint16_t(i * 13);
            std::vector<uint32_t> table(65536);
            for (uint32_t v = 0; v < 65536; ++v) table[v] = platform::sdl::widenToArgb(uint16_t(v), false, 0);
            // Filled with 1, not 0: with no alpha bits black widens to 0, so a stray black pixel
            // would go unseen on zeros. No widened value is 1, since the smallest nonzero blue is
            // 8.
            std::vector<uint32_t> surface(std::size_t(width * height), 1);
            platform::sdl::upscaleBlock(upscaler, frame.data(), block, table.data(),
                                        reinterpret_cast<uint8_t*>(surface.data()), width * 4);
            const auto r = platform::sdl::surfaceRectOf(upscaler, block);
            EXPECT_EQ((std::vector<int>{r.x, r.y, r.width, r.height}),
                      (std::vector<int>{64 * scale, 96 * scale, 96 * scale, 32 * scale}));
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const int fx = x / scale, fy = y / scale;
                    const bool inside = fx >= block.left && fx < block.right && fy >= block.top && fy < block.bottom;
                    const uint32_t expected = inside ? table[frame[std::size_t(fy * 640 + fx)]] : 1;
                    ASSERT_EQ(surface[std::size_t(y * width + x)], expected) << x << ", " << y;
                }
        }
    }
}

TEST(Upscale, TheSimdWayWidensEveryPixelAsTheTableDoes) {
    using platform::sdl::Widening;
    // Known widenings: full channels become 255, the top bits repeat below.
    EXPECT_EQ(platform::sdl::widenToArgb(0xFFFF, false, 0), 0xFFFFFFu);
    EXPECT_EQ(platform::sdl::widenToArgb(0xF800, false, 0xFF000000u), 0xFFFF0000u);
    EXPECT_EQ(platform::sdl::widenToArgb(0x7C00, true, 0), 0xFF0000u);
    // Each channel holds 1 here: five bits widen it to 8, the six bits of green to 4.
    EXPECT_EQ(platform::sdl::widenToArgb(0x0821, false, 0), 0x080408u);
    for (const bool is555 : {false, true}) {
        SCOPED_TRACE(is555 ? "555" : "565");
        const uint32_t alpha = 0xFF000000u;
        auto upscaler = platform::sdl::makeUpscaler(platform::sdl::placeFrame(1280, 960));
        std::vector<uint16_t> frame(640 * 480);
        // The 307200 pixels run through all 65536 values more than four times.
        for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = uint16_t(i);  // every value, and more
        std::vector<uint32_t> table(65536);
        for (uint32_t v = 0; v < 65536; ++v) table[v] = platform::sdl::widenToArgb(uint16_t(v), is555, alpha);
        std::vector<uint32_t> byTable(1280 * 960), bySimd(1280 * 960);
        platform::sdl::upscaleRows(upscaler, frame.data(), 0, 480, table.data(),
                                   reinterpret_cast<uint8_t*>(byTable.data()), 1280 * 4);
        upscaler.widening = is555 ? Widening::Rgb555ToArgb : Widening::Rgb565ToArgb;
        upscaler.alphaBits = alpha;
        // No table is passed, so the colours can come only from the widening and alpha bits set
        // above.
        platform::sdl::upscaleRows(upscaler, frame.data(), 0, 480, nullptr, reinterpret_cast<uint8_t*>(bySimd.data()),
                                   1280 * 4);
        // Both surfaces start as zeros and would agree if neither were drawn; value 0 must have
        // become black with its alpha bits.
        ASSERT_EQ(byTable[0], alpha);
        for (std::size_t i = 0; i < byTable.size(); ++i) ASSERT_EQ(bySimd[i], byTable[i]) << i;
    }
}

}  // namespace
