// The packer on its own: every layout it gives is one that can be drawn,
// and the page it chooses is as small as the rectangles allow where that
// is plain to see.
#include "sprtool/packer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

long areaOf(const std::vector<PackSize>& sizes) {
    long area = 0;
    for (const PackSize& s : sizes) area += long{s.width} * s.height;
    return area;
}

long textureOf(PackSize used, const PackPageRule& rule) {
    const PackSize texture = pageTextureSize(used, rule);
    return long{texture.width} * texture.height;
}

struct Packed {
    std::vector<PackPlace> places;
    std::vector<PackSize> pages;
};

Packed packed(const std::vector<PackSize>& sizes, int maxSize, const PackPageRule& rule = {}) {
    Packed result;
    EXPECT_TRUE(packMaxRects(sizes, maxSize, result.places, result.pages, {}, rule));
    return result;
}

// Rectangles of sides from `least` to `most`, the same for a seed.
std::vector<PackSize> someSizes(uint32_t seed, std::size_t count, int least, int most) {
    std::vector<PackSize> sizes;
    for (std::size_t i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int w = least + int((seed >> 16) % unsigned(most - least + 1));
        seed = seed * 1103515245u + 12345u;
        const int h = least + int((seed >> 16) % unsigned(most - least + 1));
        sizes.push_back({w, h});
    }
    return sizes;
}

// Each rectangle inside its page's used size and the largest page, and no
// two on one page overlapping.
void expectDrawable(const std::vector<PackSize>& sizes, int maxSize, const std::vector<PackPlace>& places,
                    const std::vector<PackSize>& pages) {
    ASSERT_EQ(places.size(), sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const PackPlace& p = places[i];
        ASSERT_GE(p.page, 0);
        ASSERT_LT(std::size_t(p.page), pages.size());
        const PackSize& page = pages[std::size_t(p.page)];
        EXPECT_LE(page.width, maxSize);
        EXPECT_LE(page.height, maxSize);
        EXPECT_GE(p.x, 0);
        EXPECT_GE(p.y, 0);
        EXPECT_LE(p.x + sizes[i].width, page.width) << "rectangle " << i;
        EXPECT_LE(p.y + sizes[i].height, page.height) << "rectangle " << i;
        for (std::size_t j = 0; j < i; ++j) {
            const PackPlace& q = places[j];
            if (q.page != p.page) continue;
            const bool apart = p.x + sizes[i].width <= q.x || q.x + sizes[j].width <= p.x ||
                               p.y + sizes[i].height <= q.y || q.y + sizes[j].height <= p.y;
            EXPECT_TRUE(apart) << "rectangles " << j << " and " << i << " overlap";
        }
    }
}

// Rectangles to pack on pages up to maxSize under rule.
struct Case {
    const char* what;
    std::vector<PackSize> sizes;
    int maxSize;
    PackPageRule rule;
};

TEST(Packer, EveryLayoutCanBeDrawnAndTheSameRectanglesGiveTheSameLayout) {
    std::vector<PackSize> withEmpty = someSizes(7, 60, 1, 40);
    withEmpty[5] = {}, withEmpty[17] = {0, 9};
    const std::vector<Case> cases = {
        {"mixed sizes on one page", someSizes(1, 300, 2, 60), 2048, {2, false}},
        {"on several pages", someSizes(2, 400, 8, 70), 256, {2, false}},
        {"powers of two", someSizes(3, 200, 2, 50), 1024, {2, true}},
        {"powers of two on several pages", someSizes(4, 300, 4, 60), 256, {0, true}},
        {"powers of two and padding on several pages", someSizes(6, 300, 4, 60), 258, {2, true}},
        {"thin and long", someSizes(5, 80, 1, 200), 512, {0, false}},
        {"with empty rectangles", withEmpty, 128, {1, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Packed first = packed(c.sizes, c.maxSize, c.rule), again = packed(c.sizes, c.maxSize, c.rule);
        expectDrawable(c.sizes, c.maxSize, first.places, first.pages);
        ASSERT_EQ(again.places.size(), first.places.size());
        for (std::size_t i = 0; i < first.places.size(); ++i) {
            const PackPlace &p = first.places[i], &q = again.places[i];
            EXPECT_TRUE(p.page == q.page && p.x == q.x && p.y == q.y) << "rectangle " << i;
        }
        EXPECT_EQ(again.pages.size(), first.pages.size());
    }
}

// Rectangles that tile a page that is no square fill it whole: a search of
// square pages alone leaves a quarter or more of these empty.
TEST(Packer, RectanglesThatTileAnOblongPageFillItWhole) {
    struct Tiling {
        const char* what;
        std::vector<PackSize> sizes;
    };
    const std::vector<Tiling> cases = {
        {"three squares in a row", std::vector<PackSize>(3, {100, 100})},
        {"three tall ones", std::vector<PackSize>(3, {40, 200})},
        {"a wide one over two squares", {{300, 100}, {150, 150}, {150, 150}}},
        {"two rows of four", std::vector<PackSize>(8, {66, 66})},
    };
    for (const Tiling& c : cases) {
        SCOPED_TRACE(c.what);
        const Packed one = packed(c.sizes, 2048);
        ASSERT_EQ(one.pages.size(), 1u);
        const PackSize page = one.pages[0];
        EXPECT_EQ(long{page.width} * page.height, areaOf(c.sizes)) << page.width << " x " << page.height;
        EXPECT_NE(page.width, page.height);
    }
}

// The last of several pages takes no more room than its rectangles need
// when packed alone: it holds what the full pages left, not a strip as
// tall as they are.
TEST(Packer, TheLastPageIsNoLargerThanItsRectanglesNeedAlone) {
    std::vector<PackSize> bigThenSmall(2, {250, 250});
    for (int i = 0; i < 40; ++i) bigThenSmall.push_back({24, 24});
    const std::vector<Case> cases = {
        {"two full pages and small ones", bigThenSmall, 256, {2, false}},
        {"many of many sizes", someSizes(11, 900, 4, 48), 512, {2, false}},
        {"powers of two", someSizes(12, 300, 4, 40), 258, {2, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Packed all = packed(c.sizes, c.maxSize, c.rule);
        ASSERT_GE(all.pages.size(), 2u);
        std::vector<PackSize> last;
        for (std::size_t i = 0; i < c.sizes.size(); ++i)
            if (std::size_t(all.places[i].page) == all.pages.size() - 1) last.push_back(c.sizes[i]);
        const Packed alone = packed(last, c.maxSize, c.rule);
        ASSERT_EQ(alone.pages.size(), 1u);
        EXPECT_LE(textureOf(all.pages.back(), c.rule), textureOf(alone.pages[0], c.rule));
        // Not the strip a page of the largest size gives them.
        EXPECT_LE(textureOf(all.pages.back(), c.rule), textureOf({c.maxSize, c.maxSize}, c.rule) / 2);
    }
}

// With powers of two, the page is chosen by its rounded sides: on these
// rectangles the plain search's smallest page, rounded up, is twice as
// large as the smallest page of powers of two.
TEST(Packer, PowersOfTwoAreChosenByTheRoundedPage) {
    for (const uint32_t seed : {21u, 22u, 24u, 26u}) {
        SCOPED_TRACE(std::to_string(seed));
        const std::vector<PackSize> sizes = someSizes(seed, 40, 6, 70);
        const Packed rounded = packed(sizes, 2050, {2, true}), plain = packed(sizes, 2050, {2, false});
        expectDrawable(sizes, 2050, rounded.places, rounded.pages);
        ASSERT_EQ(rounded.pages.size(), 1u);
        ASSERT_EQ(plain.pages.size(), 1u);
        EXPECT_LT(textureOf(rounded.pages[0], {2, true}), textureOf(plain.pages[0], {2, true}));
    }
}

}  // namespace
