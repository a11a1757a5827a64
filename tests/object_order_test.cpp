// Objects found row by row, and put in reading order as they are found:
// the same objects and the same order as from the whole picture at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <tuple>
#include <vector>

#include "formats/pixel_objects.h"
#include "sprtool/reading_order.h"

namespace {

struct Sheet {
    int width, height;
    std::vector<Pixel16> pixels;
};

// Random pictures: scattered pixels of several densities, and blobs that
// join across rows in combs and diagonals, including one row or column.
std::vector<Sheet> sheets() {
    std::mt19937 random(7);
    std::vector<Sheet> made;
    const int sizes[][2] = {{1, 1}, {1, 40}, {40, 1}, {23, 17}, {64, 64}, {97, 61}};
    for (const auto& size : sizes)
        for (const int percent : {5, 30, 50, 70}) {
            Sheet s{size[0], size[1], std::vector<Pixel16>(std::size_t(size[0]) * std::size_t(size[1]), 0)};
            for (Pixel16& p : s.pixels) p = Pixel16(random() % 100 < unsigned(percent) ? 1 + random() % 500 : 0);
            made.push_back(std::move(s));
        }
    // A comb whose teeth join at the bottom row only, and a U whose arms
    // meet late: groups that merge after both have grown.
    Sheet comb{9, 6, std::vector<Pixel16>(54, 0)};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 9; x += 2) comb.pixels[std::size_t(y * 9 + x)] = 5;
    for (int x = 0; x < 9; ++x) comb.pixels[std::size_t(5 * 9 + x)] = 5;
    made.push_back(comb);
    return made;
}

// A plain flood fill over 8-connected non-zero pixels, first pixels first.
std::vector<PixelObject> floodFill(const Sheet& s) {
    std::vector<PixelObject> objects;
    std::vector<bool> seen(s.pixels.size(), false);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const auto at = std::size_t(y * s.width + x);
            if (s.pixels[at] == 0 || seen[at]) continue;
            PixelObject o{x, y, x, y, 0};
            std::vector<std::pair<int, int>> stack{{x, y}};
            seen[at] = true;
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                o.left = std::min(o.left, px), o.right = std::max(o.right, px);
                o.top = std::min(o.top, py), o.bottom = std::max(o.bottom, py);
                ++o.pixels;
                for (int ny = py - 1; ny <= py + 1; ++ny)
                    for (int nx = px - 1; nx <= px + 1; ++nx) {
                        if (nx < 0 || ny < 0 || nx >= s.width || ny >= s.height) continue;
                        const auto n = std::size_t(ny * s.width + nx);
                        if (s.pixels[n] != 0 && !seen[n]) seen[n] = true, stack.push_back({nx, ny});
                    }
            }
            objects.push_back(o);
        }
    return objects;
}

auto key(const PixelObject& o) { return std::tie(o.left, o.top, o.right, o.bottom, o.pixels); }
bool same(const PixelObject& a, const PixelObject& b) { return key(a) == key(b); }

TEST(ObjectScan, FindsEachObjectTheRowAfterItsBottomAndNeverAboveTheFrontier) {
    for (const Sheet& s : sheets()) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
        const std::vector<PixelObject> expected = floodFill(s);
        ObjectScan scan(s.width);
        std::vector<FoundObject> found;
        int frontier = INT_MIN;
        for (int y = 0; y <= s.height; ++y) {
            if (y < s.height)
                scan.addRow(s.pixels.data() + std::size_t(y * s.width));
            else
                scan.finish();
            for (const FoundObject& f : scan.takeFinished()) {
                EXPECT_EQ(f.object.bottom, y - 1) << "handed on once a row holds none of it";
                EXPECT_GE(f.object.top, frontier) << "no object starts above the frontier told before";
                found.push_back(f);
            }
            frontier = std::min(scan.growingTop(), y + 1);
        }
        std::sort(found.begin(), found.end(), firstPixelFirst);
        ASSERT_EQ(found.size(), expected.size());
        for (std::size_t i = 0; i < found.size(); ++i) EXPECT_TRUE(same(found[i].object, expected[i])) << i;
        const std::vector<PixelObject> batch = findObjects(s.pixels.data(), s.width, s.height);
        ASSERT_EQ(batch.size(), expected.size());
        for (std::size_t i = 0; i < batch.size(); ++i) EXPECT_TRUE(same(batch[i], expected[i])) << i;
    }
}

// The reading order by its own definition, from the whole list: rows from
// the top; a row's band runs from the topmost object's top to the lowest
// bottom of the objects starting no lower than its bottom; the row holds
// every object whose middle lies in the band, left to right.
std::vector<OrderedObject> byDefinition(std::vector<PixelObject> left) {
    std::vector<OrderedObject> ordered;
    for (int row = 0; !left.empty(); ++row) {
        const PixelObject first = *std::min_element(left.begin(), left.end(), [](const auto& a, const auto& b) {
            return std::tie(a.top, a.left) < std::tie(b.top, b.left);
        });
        int bandBottom = first.bottom;
        for (const PixelObject& o : left)
            if (o.top <= first.bottom) bandBottom = std::max(bandBottom, o.bottom);
        std::vector<PixelObject> inRow, rest;
        for (const PixelObject& o : left) (o.top + o.bottom <= 2 * bandBottom ? inRow : rest).push_back(o);
        // By their middles, then by left alone: objects at the same left
        // stay as std::sort leaves them, which the numbers of files written
        // before depend on.
        std::stable_sort(inRow.begin(), inRow.end(), [](const auto& a, const auto& b) {
            return std::make_tuple(a.top + a.bottom, a.top, a.left) < std::make_tuple(b.top + b.bottom, b.top, b.left);
        });
        std::sort(inRow.begin(), inRow.end(), [](const auto& a, const auto& b) { return a.left < b.left; });
        for (const PixelObject& o : inRow) ordered.push_back({o, row});
        left = rest;
    }
    return ordered;
}

TEST(ReadingOrder, RowsSettledAsTheScanGoesAreThoseOfTheWholeList) {
    std::vector<Sheet> all = sheets();
    // Frames of unequal heights in strips, and tiles that touch row to row.
    Sheet strips{40, 30, std::vector<Pixel16>(1200, 0)};
    const int frames[][4] = {{0, 2, 5, 9},  {7, 0, 5, 14},   {14, 4, 5, 6},
                             {0, 16, 8, 4}, {10, 15, 8, 12}, {20, 18, 8, 3}};
    for (const auto& f : frames)
        for (int y = f[1]; y < f[1] + f[3]; ++y)
            for (int x = f[0]; x < f[0] + f[2]; ++x) strips.pixels[std::size_t(y * 40 + x)] = 9;
    all.push_back(strips);
    for (const Sheet& s : all) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
        ObjectScan scan(s.width);
        ReadingOrder order;
        std::vector<OrderedObject> streamed;
        for (int y = 0; y < s.height; ++y) {
            scan.addRow(s.pixels.data() + std::size_t(y * s.width));
            for (const FoundObject& f : scan.takeFinished()) order.add(f.object, f.firstX);
            order.settle(std::min(scan.growingTop(), y + 1), streamed);
        }
        scan.finish();
        for (const FoundObject& f : scan.takeFinished()) order.add(f.object, f.firstX);
        order.finish(streamed);

        const std::vector<PixelObject> objects = findObjects(s.pixels.data(), s.width, s.height);
        const std::vector<OrderedObject> whole = inReadingOrder(objects), defined = byDefinition(objects);
        ASSERT_EQ(streamed.size(), objects.size());
        ASSERT_EQ(whole.size(), objects.size());
        ASSERT_EQ(defined.size(), objects.size());
        for (std::size_t i = 0; i < objects.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(same(streamed[i].object, defined[i].object));
            EXPECT_EQ(streamed[i].row, defined[i].row);
            EXPECT_TRUE(same(whole[i].object, defined[i].object));
            EXPECT_EQ(whole[i].row, defined[i].row);
        }
    }
}

}  // namespace
