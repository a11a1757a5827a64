#include "sprtool/packer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>

namespace {

struct Rect {
    int x, y, w, h;
};

bool contains(const Rect& a, const Rect& b) {
    return b.x >= a.x && b.y >= a.y && b.x + b.w <= a.x + a.w && b.y + b.h <= a.y + a.h;
}

// One page's free space as maximal free rectangles.
struct Page {
    std::vector<Rect> free;
    int usedWidth = 0, usedHeight = 0;

    explicit Page(int size) : free{{0, 0, size, size}} {}

    // The best-short-side-fit place for w x h; false when none.
    bool find(int w, int h, Rect& best, long& bestShort, long& bestLong) const {
        bool found = false;
        for (const Rect& f : free) {
            if (f.w < w || f.h < h) continue;
            const long shortSide = std::min(f.w - w, f.h - h), longSide = std::max(f.w - w, f.h - h);
            if (!found || shortSide < bestShort || (shortSide == bestShort && longSide < bestLong)) {
                best = {f.x, f.y, w, h}, bestShort = shortSide, bestLong = longSide, found = true;
            }
        }
        return found;
    }

    void place(const Rect& used) {
        std::vector<Rect> next;
        for (const Rect& f : free) {
            const bool overlaps =
                used.x < f.x + f.w && used.x + used.w > f.x && used.y < f.y + f.h && used.y + used.h > f.y;
            if (!overlaps) {
                next.push_back(f);
                continue;
            }
            // What is left of the free rectangle on each side of the used one.
            if (used.x > f.x) next.push_back({f.x, f.y, used.x - f.x, f.h});
            if (used.x + used.w < f.x + f.w) next.push_back({used.x + used.w, f.y, f.x + f.w - used.x - used.w, f.h});
            if (used.y > f.y) next.push_back({f.x, f.y, f.w, used.y - f.y});
            if (used.y + used.h < f.y + f.h) next.push_back({f.x, used.y + used.h, f.w, f.y + f.h - used.y - used.h});
        }
        // Free rectangles inside others are dropped (the first of equals kept).
        free.clear();
        for (std::size_t i = 0; i < next.size(); ++i) {
            bool inside = false;
            for (std::size_t j = 0; j < next.size() && !inside; ++j)
                if (i != j && contains(next[j], next[i]) &&
                    !(contains(next[i], next[j]) && j > i))  // of two equal ones keep the first
                    inside = true;
            if (!inside) free.push_back(next[i]);
        }
        usedWidth = std::max(usedWidth, used.x + used.w);
        usedHeight = std::max(usedHeight, used.y + used.h);
    }
};

// Larger first: by the longer side, then the area, then the order given.
std::vector<std::size_t> largestFirst(const std::vector<PackSize>& sizes) {
    std::vector<std::size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const long sideA = std::max(sizes[a].width, sizes[a].height), sideB = std::max(sizes[b].width, sizes[b].height);
        if (sideA != sideB) return sideA > sideB;
        return long{sizes[a].width} * sizes[a].height > long{sizes[b].width} * sizes[b].height;
    });
    return order;
}

}  // namespace

namespace {

// Packs onto pages of side x side; with `onePage`, fails instead of opening
// a second page.
bool packOnPages(const std::vector<PackSize>& sizes, const std::vector<std::size_t>& order, int side, bool onePage,
                 std::vector<PackPlace>& places, std::vector<PackSize>& pageSizes) {
    places.assign(sizes.size(), PackPlace{});
    std::vector<Page> pages;
    for (std::size_t i : order) {
        const int w = sizes[i].width, h = sizes[i].height;
        if (w > side || h > side) return false;
        if (w <= 0 || h <= 0) continue;
        std::size_t chosen = pages.size();
        Rect best{};
        for (std::size_t p = 0; p < pages.size() && chosen == pages.size(); ++p) {
            long shortSide = 0, longSide = 0;
            if (pages[p].find(w, h, best, shortSide, longSide)) chosen = p;
        }
        if (chosen == pages.size()) {
            if (onePage && !pages.empty()) return false;
            pages.emplace_back(side);
            best = {0, 0, w, h};
        }
        pages[chosen].place(best);
        places[i] = {static_cast<int>(chosen), best.x, best.y};
    }
    pageSizes.clear();
    for (const Page& page : pages) pageSizes.push_back({page.usedWidth, page.usedHeight});
    return true;
}

}  // namespace

bool packMaxRects(const std::vector<PackSize>& sizes, int maxSize, std::vector<PackPlace>& places,
                  std::vector<PackSize>& pageSizes) {
    const std::vector<std::size_t> order = largestFirst(sizes);
    // The smallest square page that takes everything, from the side that
    // the frames' area needs upward; in one page of the largest size, a
    // packer fills a long strip along the top instead.
    long area = 0;
    int widest = 0;
    for (const PackSize& s : sizes)
        if (s.width > 0 && s.height > 0)
            area += long{s.width} * s.height, widest = std::max({widest, s.width, s.height});
    int side = std::max(widest, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(area)))));
    for (; side < maxSize; side += std::max(4, side / 32))
        if (packOnPages(sizes, order, side, true, places, pageSizes)) return true;
    return packOnPages(sizes, order, maxSize, false, places, pageSizes);
}

bool packShelves(const std::vector<PackSize>& sizes, int maxSize, std::vector<PackPlace>& places,
                 std::vector<PackSize>& pageSizes) {
    places.assign(sizes.size(), PackPlace{});
    std::vector<std::size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return sizes[a].height > sizes[b].height; });
    pageSizes.assign(1, PackSize{});
    int x = 0, y = 0, shelf = 0;
    for (std::size_t i : order) {
        const int w = sizes[i].width, h = sizes[i].height;
        if (w > maxSize || h > maxSize) return false;
        if (w <= 0 || h <= 0) continue;
        if (x + w > maxSize) x = 0, y += shelf, shelf = 0;
        if (y + h > maxSize) pageSizes.push_back({}), x = y = shelf = 0;
        places[i] = {static_cast<int>(pageSizes.size() - 1), x, y};
        PackSize& page = pageSizes.back();
        page.width = std::max(page.width, x + w), page.height = std::max(page.height, y + h);
        x += w, shelf = std::max(shelf, h);
    }
    return true;
}
