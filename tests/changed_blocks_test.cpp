/*
 * Checks how findChangedBlocks compares a new 640 by 480 frame of 16-bit pixels with the one
 * already shown and reports the differences as rectangles on a block grid. Both tests run a table
 * of cases: each copies a uniform picture, changes some pixels and compares the rectangles found
 * with the expected ones. Whole vectors are compared, so order counts too: rows of blocks from top
 * to bottom, left to right within a row. The first table covers small changes, the second the
 * point where rows give way to one full-frame rectangle.
 */
#include "platform/sdl/changed_blocks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::sdl::FrameRect;

}  // namespace

namespace platform::sdl {
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FrameRect to be used in failure messages.
void PrintTo(const FrameRect& r, std::ostream* out) {
    *out << "[" << r.left << ", " << r.top << ") - (" << r.right << ", " << r.bottom << ")";
}
}  // namespace platform::sdl

namespace {

TEST(ChangedBlocks, OnlyTheBlocksThatDifferAreFoundAndRunsInARowMerge) {
    constexpr int B = platform::sdl::kChangeBlock;
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> changedPixels;
        std::vector<FrameRect> expected;
    };
    // A box outline from (100, 50) to (300, 150): its top and bottom rows
    // are runs of blocks, its sides single blocks in the block rows between.
    std::vector<std::pair<int, int>> outline;
    for (int x = 100; x <= 300; ++x) outline.push_back({x, 50}), outline.push_back({x, 150});
    for (int y = 50; y <= 150; ++y) outline.push_back({100, y}), outline.push_back({300, y});
    // Widens the outline to the block grid, right and bottom exclusive. With 16-pixel blocks, 100
    // to 300 becomes 96 to 304, and 50 to 150 becomes 48 to 160.
    const int left = 100 / B * B, right = 300 / B * B + B, top = 50 / B * B, bottom = 150 / B * B + B;
    std::vector<FrameRect> outlineBlocks = {{left, top, right, top + B}};
    // The two sides stay separate rectangles because unchanged blocks lie between them.
    for (int y = top + B; y < bottom - B; y += B)
        outlineBlocks.insert(outlineBlocks.end(), {{left, y, left + B, y + B}, {right - B, y, right, y + B}});
    outlineBlocks.push_back({left, bottom - B, right, bottom});
    const Case cases[] = {
        {"nothing", {}, {}},
        {"the first pixel", {{0, 0}}, {{0, 0, B, B}}},
        {"the last pixel", {{639, 479}}, {{640 - B, 480 - B, 640, 480}}},
        {"two neighbours merge, a gap splits",
         {{B + 1, 1}, {2 * B + 1, B - 1}, {5 * B, 0}},
         {{B, 0, 3 * B, B}, {5 * B, 0, 6 * B, B}}},
        {"an outline", outline, outlineBlocks},
    };
    std::vector<uint16_t> shown(640 * 480, 7);
    for (const Case& c : cases) {
        std::vector<uint16_t> frame = shown;
        for (auto [x, y] : c.changedPixels) frame[std::size_t(y * 640 + x)] = 8;
        std::vector<FrameRect> found;
        platform::sdl::findChangedBlocks(frame.data(), shown.data(), found);
        EXPECT_EQ(found, c.expected) << c.what;
    }
}

TEST(ChangedBlocks, AFrameChangedOverMoreThanHalfIsOneRectangle) {
    constexpr int B = platform::sdl::kChangeBlock;
    // One pixel changed in every block of the top `rows` rows of blocks
    // (30 rows make the frame).
    const auto topRows = [](int rows) {
        std::vector<std::pair<int, int>> pixels;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < 640 / B; ++x) pixels.push_back({x * B + 3, y * B + 5});
        return pixels;
    };
    std::vector<FrameRect> halfRows;
    // Exactly half: 15 of 30 rows, or 600 of 1200 blocks. Full rows are still listed one by one,
    // as merging only works along a row.
    for (int y = 0; y < 15 * B; y += B) halfRows.push_back({0, y, 640, y + B});
    const struct {
        const char* what;
        std::vector<std::pair<int, int>> changedPixels;
        std::vector<FrameRect> expected;
    } cases[] = {
        {"half the frame stays in rows", topRows(15), halfRows},
        {"a block more than half",
         [&] {
             // One pixel in the sixteenth row makes 601 changed blocks, the smallest count above
             // half.
             auto pixels = topRows(15);
             pixels.push_back({0, 15 * B});
             return pixels;
         }(),
         {{0, 0, 640, 480}}},
        {"all of it", topRows(30), {{0, 0, 640, 480}}},
    };
    std::vector<uint16_t> shown(640 * 480, 7);
    for (const auto& c : cases) {
        std::vector<uint16_t> frame = shown;
        for (auto [x, y] : c.changedPixels) frame[std::size_t(y * 640 + x)] = 8;
        // Appended after what the caller already holds, which stays.
        std::vector<FrameRect> found = {{1, 2, 3, 4}};
        platform::sdl::findChangedBlocks(frame.data(), shown.data(), found);
        std::vector<FrameRect> expected = {{1, 2, 3, 4}};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(found, expected) << c.what;
    }
}

}  // namespace
