#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl/changed_blocks.h"

namespace {

using platform::sdl::FrameRect;

}  // namespace

namespace platform::sdl {
void PrintTo(const FrameRect& r, std::ostream* out) {
    *out << "[" << r.left << ", " << r.top << ") - (" << r.right << ", " << r.bottom << ")";
}
}  // namespace platform::sdl

namespace {

TEST(ChangedBlocks, OnlyTheBlocksThatDifferAreFoundAndRunsInARowMerge) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> changedPixels;
        std::vector<FrameRect> expected;
    };
    // A box outline from (100, 50) to (300, 150): its top and bottom rows
    // span blocks 3 to 9 of block rows 1 and 4, its sides are single blocks
    // in the block rows between.
    std::vector<std::pair<int, int>> outline;
    for (int x = 100; x <= 300; ++x) outline.push_back({x, 50}), outline.push_back({x, 150});
    for (int y = 50; y <= 150; ++y) outline.push_back({100, y}), outline.push_back({300, y});
    const Case cases[] = {
        {"nothing", {}, {}},
        {"the first pixel", {{0, 0}}, {{0, 0, 32, 32}}},
        {"the last pixel", {{639, 479}}, {{608, 448, 640, 480}}},
        {"two neighbours merge, a gap splits", {{40, 5}, {70, 31}, {200, 0}}, {{32, 0, 96, 32}, {192, 0, 224, 32}}},
        {"an outline", outline,
         {{96, 32, 320, 64},
          {96, 64, 128, 96},
          {288, 64, 320, 96},
          {96, 96, 128, 128},
          {288, 96, 320, 128},
          {96, 128, 320, 160}}},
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

}  // namespace
