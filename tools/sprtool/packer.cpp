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

// One page's free space as maximal free rectangles, at most kMostFree of
// them: beyond that the smallest are forgotten (space left unused, never
// space counted twice), so that each placement costs the same however
// many came before it. Sheets of a few hundred sprites never reach it.
constexpr std::size_t kMostFree = 512;

struct Page {
    std::vector<Rect> free;
    int usedWidth = 0, usedHeight = 0;
    int widestFree = 0, tallestFree = 0;  // no free rectangle is wider or taller

    explicit Page(int size) : free{{0, 0, size, size}}, widestFree(size), tallestFree(size) {}

    // The best-short-side-fit place for w x h; false when none.
    bool find(int w, int h, Rect& best, long& bestShort, long& bestLong) const {
        if (w > widestFree || h > tallestFree) return false;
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
        // Each free rectangle the used one overlaps gives way to what is
        // left of it on each side, in its place in the list.
        std::vector<Rect> next;
        std::vector<std::size_t> made;  // positions in next of the pieces
        next.reserve(free.size() + 8);
        for (const Rect& f : free) {
            const bool overlaps =
                used.x < f.x + f.w && used.x + used.w > f.x && used.y < f.y + f.h && used.y + used.h > f.y;
            if (!overlaps) {
                next.push_back(f);
                continue;
            }
            const auto piece = [&](const Rect& r) {
                made.push_back(next.size());
                next.push_back(r);
            };
            if (used.x > f.x) piece({f.x, f.y, used.x - f.x, f.h});
            if (used.x + used.w < f.x + f.w) piece({used.x + used.w, f.y, f.x + f.w - used.x - used.w, f.h});
            if (used.y > f.y) piece({f.x, f.y, f.w, used.y - f.y});
            if (used.y + used.h < f.y + f.h) piece({f.x, used.y + used.h, f.w, f.y + f.h - used.y - used.h});
        }
        // A piece inside another rectangle is dropped (of two equal ones the
        // first stays). Only pieces can be: a rectangle left whole lay inside
        // no other before, so inside none of the pieces cut from those.
        std::vector<bool> dropped(next.size(), false);
        for (const std::size_t i : made)
            for (std::size_t j = 0; j < next.size(); ++j)
                if (j != i && contains(next[j], next[i]) && !(contains(next[i], next[j]) && j > i)) {
                    dropped[i] = true;
                    break;
                }
        free.clear();
        for (std::size_t i = 0; i < next.size(); ++i)
            if (!dropped[i]) free.push_back(next[i]);
        if (free.size() > kMostFree) forgetSmallest();
        widestFree = tallestFree = 0;
        for (const Rect& f : free) widestFree = std::max(widestFree, f.w), tallestFree = std::max(tallestFree, f.h);
        usedWidth = std::max(usedWidth, used.x + used.w);
        usedHeight = std::max(usedHeight, used.y + used.h);
    }

    // Down to three quarters of the bound, the largest kept in their order
    // (of equal areas the earlier), so that this runs once in many places.
    void forgetSmallest() {
        std::vector<std::size_t> order(free.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        const std::size_t keep = kMostFree * 3 / 4;
        std::nth_element(order.begin(), order.begin() + static_cast<long>(keep), order.end(),
                         [&](std::size_t a, std::size_t b) {
                             const long areaA = long{free[a].w} * free[a].h, areaB = long{free[b].w} * free[b].h;
                             return areaA != areaB ? areaA > areaB : a < b;
                         });
        order.resize(keep);
        std::sort(order.begin(), order.end());
        std::vector<Rect> kept;
        kept.reserve(keep);
        for (const std::size_t i : order) kept.push_back(free[i]);
        free = std::move(kept);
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

// Rectangles placed on pages of side x side, each on the first page that
// takes it, a new page opened when none does (or, with `onePage`, failing).
class Placer {
public:
    Placer(int side, bool onePage, std::vector<PackPlace>& places) : side_(side), onePage_(onePage), places_(places) {}

    bool placeOne(int w, int h, std::size_t i) {
        std::size_t chosen = pages_.size();
        Rect best{};
        for (std::size_t p = 0; p < pages_.size() && chosen == pages_.size(); ++p) {
            long shortSide = 0, longSide = 0;
            if (pages_[p].find(w, h, best, shortSide, longSide)) chosen = p;
        }
        if (chosen == pages_.size()) {
            if (onePage_ && !pages_.empty()) return false;
            pages_.emplace_back(side_);
            best = {0, 0, w, h};
        }
        pages_[chosen].place(best);
        places_[i] = {static_cast<int>(chosen), best.x, best.y};
        return true;
    }

    // The members (larger first) on the first page, or new page, that takes
    // them all; one at a time where no page does. Members without pixels
    // go with the others.
    void placeGroup(const std::vector<PackSize>& sizes, const std::vector<std::size_t>& members) {
        std::vector<std::size_t> visible;
        for (const std::size_t i : members)
            if (sizes[i].width > 0 && sizes[i].height > 0) visible.push_back(i);
        bool together = visible.size() == 1 && placeOne(sizes[visible[0]].width, sizes[visible[0]].height, visible[0]);
        for (std::size_t p = 0; p <= pages_.size() && !together && !visible.empty(); ++p) {
            Rect best{};
            long shortSide = 0, longSide = 0;
            const PackSize& largest = sizes[visible.front()];
            if (p < pages_.size() && !pages_[p].find(largest.width, largest.height, best, shortSide, longSide))
                continue;  // not even the largest fits: no copy of the page tried
            Page trial = p < pages_.size() ? pages_[p] : Page(side_);
            std::vector<PackPlace> spots;
            for (const std::size_t i : visible) {
                if (!trial.find(sizes[i].width, sizes[i].height, best, shortSide, longSide)) break;
                trial.place(best);
                spots.push_back({static_cast<int>(p), best.x, best.y});
            }
            if (spots.size() != visible.size()) continue;
            together = true;
            if (p == pages_.size())
                pages_.push_back(std::move(trial));
            else
                pages_[p] = std::move(trial);
            for (std::size_t k = 0; k < visible.size(); ++k) places_[visible[k]] = spots[k];
        }
        if (!together)
            for (const std::size_t i : visible) placeOne(sizes[i].width, sizes[i].height, i);
        const int page = visible.empty() ? 0 : places_[visible.front()].page;
        for (const std::size_t i : members)
            if (sizes[i].width <= 0 || sizes[i].height <= 0) places_[i] = {page, 0, 0};
    }

    void usedSizes(std::vector<PackSize>& pageSizes) const {
        pageSizes.clear();
        for (const Page& page : pages_) pageSizes.push_back({page.usedWidth, page.usedHeight});
    }

private:
    int side_;
    bool onePage_;
    std::vector<PackPlace>& places_;
    std::vector<Page> pages_;
};

// Packs onto pages of side x side; with `onePage`, fails instead of opening
// a second page. With groups, on more pages, each group is placed whole
// when its largest member comes.
bool packOnPages(const std::vector<PackSize>& sizes, const std::vector<std::size_t>& order,
                 const std::vector<std::size_t>& groupOf, int side, bool onePage, std::vector<PackPlace>& places,
                 std::vector<PackSize>& pageSizes) {
    places.assign(sizes.size(), PackPlace{});
    for (const PackSize& s : sizes)
        if (s.width > side || s.height > side) return false;
    Placer placer(side, onePage, places);
    if (onePage || groupOf.empty()) {
        for (const std::size_t i : order)
            if (sizes[i].width > 0 && sizes[i].height > 0 && !placer.placeOne(sizes[i].width, sizes[i].height, i))
                return false;
    } else {
        std::vector<std::vector<std::size_t>> members(sizes.size());
        for (const std::size_t i : order) members[groupOf[i]].push_back(i);
        for (const std::size_t i : order)
            if (!members[groupOf[i]].empty()) {
                placer.placeGroup(sizes, members[groupOf[i]]);
                members[groupOf[i]].clear();
            }
    }
    placer.usedSizes(pageSizes);
    return true;
}

}  // namespace

bool packMaxRects(const std::vector<PackSize>& sizes, int maxSize, std::vector<PackPlace>& places,
                  std::vector<PackSize>& pageSizes, const std::vector<std::size_t>& groupOf) {
    if (!groupOf.empty() && groupOf.size() != sizes.size()) return false;
    for (const std::size_t g : groupOf)
        if (g >= sizes.size()) return false;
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
        if (packOnPages(sizes, order, groupOf, side, true, places, pageSizes)) return true;
    return packOnPages(sizes, order, groupOf, maxSize, false, places, pageSizes);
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
