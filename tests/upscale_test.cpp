#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl/upscale.h"

namespace {

using platform::sdl::Placement;

TEST(Upscale, PlacesTheFrameWholeNumberedAndCentred) {
    struct Case {
        int width, height;
        Placement expected;
    };
    const Case cases[] = {
        {1280, 1024, {0, 32, 1280, 960}},   // twice, letterboxed top and bottom
        {1920, 1080, {320, 60, 1280, 960}},  // twice: three times would not fit the height
        {640, 480, {0, 0, 640, 480}},
        {800, 600, {80, 60, 640, 480}},
        {320, 240, {0, 0, 320, 240}},        // smaller screens shrink it, keeping its shape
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
        const int width = 640 * scale + 10, height = 480 * scale + 4;
        const auto upscaler = platform::sdl::makeUpscaler(platform::sdl::placeFrame(width, height));
        std::vector<uint16_t> frame(640 * 480);
        for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = uint16_t(i * 7);
        std::vector<uint32_t> table(65536);
        for (uint32_t v = 0; v < 65536; ++v) table[v] = v | 0xAB000000u;
        std::vector<uint32_t> surface(std::size_t(width * height), 0);
        // Rows 100 to 199 only: the rest of the surface stays as it was.
        platform::sdl::upscaleRows(upscaler, frame.data(), 100, 200, table.data(),
                                   reinterpret_cast<uint8_t*>(surface.data()), width * 4);
        const int left = 5, top = 2;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int fx = (x - left) / scale, fy = (y - top) / scale;
                const bool drawn = x >= left && y >= top && fx < 640 && fy >= 100 && fy < 200;
                const uint32_t expected = drawn ? table[frame[std::size_t(fy * 640 + fx)]] : 0;
                ASSERT_EQ(surface[std::size_t(y * width + x)], expected) << x << ", " << y;
            }
    }
}

}  // namespace
