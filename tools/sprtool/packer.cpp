#include "sprtool/packer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <numeric>
#include <utility>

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
constexpr std::size_t kMostFree = 2048;

struct Page {
    std::vector<Rect> free;
    int usedWidth = 0, usedHeight = 0;
    int widestFree = 0, tallestFree = 0;  // no free rectangle is wider or taller

    Page(int width, int height) : free{{0, 0, width, height}}, widestFree(width), tallestFree(height) {}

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
        std::vector<std::size_t> made;     // positions in next of the pieces
        std::vector<std::size_t> touched;  // of the pieces and the rectangles touching the used one
        next.reserve(free.size() + 8);
        const int right = used.x + used.w, bottom = used.y + used.h;
        for (const Rect& f : free) {
            const bool overlaps = used.x < f.x + f.w && right > f.x && used.y < f.y + f.h && bottom > f.y;
            if (!overlaps) {
                if (f.x + f.w == used.x || f.x == right || f.y + f.h == used.y || f.y == bottom)
                    touched.push_back(next.size());
                next.push_back(f);
                continue;
            }
            const auto piece = [&](const Rect& r) {
                made.push_back(next.size());
                touched.push_back(next.size());
                next.push_back(r);
            };
            if (used.x > f.x) piece({f.x, f.y, used.x - f.x, f.h});
            if (used.x + used.w < f.x + f.w) piece({used.x + used.w, f.y, f.x + f.w - used.x - used.w, f.h});
            if (used.y > f.y) piece({f.x, f.y, f.w, used.y - f.y});
            if (used.y + used.h < f.y + f.h) piece({f.x, used.y + used.h, f.w, f.y + f.h - used.y - used.h});
        }
        // A piece inside another rectangle is dropped (of two equal ones the
        // first stays). Only pieces can be: a rectangle left whole lay inside
        // no other before, so inside none of the pieces cut from those. And
        // only a piece or a rectangle touching the used one can hold a
        // piece: a piece borders the used rectangle over rows (or columns)
        // that it shares, so a whole rectangle holding it and reaching past
        // that border would overlap the used one.
        std::vector<bool> dropped(next.size(), false);
        for (const std::size_t i : made)
            for (const std::size_t j : touched)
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

// Rectangles placed on pages of width x height, each on the first page
// that takes it, a new page opened when none does (or, with `onePage`,
// failing).
class Placer {
public:
    Placer(PackSize page, bool onePage, std::vector<PackPlace>& places)
        : page_(page), onePage_(onePage), places_(places) {}

    bool placeOne(int w, int h, std::size_t i) {
        std::size_t chosen = pages_.size();
        Rect best{};
        for (std::size_t p = 0; p < pages_.size() && chosen == pages_.size(); ++p) {
            long shortSide = 0, longSide = 0;
            work_ += static_cast<long>(pages_[p].free.size());
            if (pages_[p].find(w, h, best, shortSide, longSide)) chosen = p;
        }
        if (chosen == pages_.size()) {
            if (onePage_ && !pages_.empty()) return false;
            pages_.emplace_back(page_.width, page_.height);
            best = {0, 0, w, h};
        }
        // Placing costs a few passes over the page's free rectangles.
        work_ += 4 * static_cast<long>(pages_[chosen].free.size());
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
            Page trial = p < pages_.size() ? pages_[p] : Page(page_.width, page_.height);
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

    // About how many free rectangles the placements so far went over.
    long work() const { return work_; }

    void usedSizes(std::vector<PackSize>& pageSizes) const {
        pageSizes.clear();
        for (const Page& page : pages_) pageSizes.push_back({page.usedWidth, page.usedHeight});
    }

private:
    PackSize page_;
    bool onePage_;
    std::vector<PackPlace>& places_;
    std::vector<Page> pages_;
    long work_ = 0;
};

// Packs onto pages of `page`'s size; with `onePage`, fails instead of
// opening a second page. With groups, on more pages, each group is placed
// whole when its largest member comes. `work` grows by what the placements
// cost (Placer::work).
bool packOnPages(const std::vector<PackSize>& sizes, const std::vector<std::size_t>& order,
                 const std::vector<std::size_t>& groupOf, PackSize page, bool onePage, std::vector<PackPlace>& places,
                 std::vector<PackSize>& pageSizes, long& work) {
    places.assign(sizes.size(), PackPlace{});
    for (const PackSize& s : sizes)
        if (s.width > page.width || s.height > page.height) return false;
    Placer placer(page, onePage, places);
    bool placed = true;
    if (onePage || groupOf.empty()) {
        for (std::size_t k = 0; k < order.size() && placed; ++k) {
            const std::size_t i = order[k];
            placed = sizes[i].width <= 0 || sizes[i].height <= 0 || placer.placeOne(sizes[i].width, sizes[i].height, i);
        }
    } else {
        std::vector<std::vector<std::size_t>> members(sizes.size());
        for (const std::size_t i : order) members[groupOf[i]].push_back(i);
        for (const std::size_t i : order)
            if (!members[groupOf[i]].empty()) {
                placer.placeGroup(sizes, members[groupOf[i]]);
                members[groupOf[i]].clear();
            }
    }
    work += placer.work();
    if (placed) placer.usedSizes(pageSizes);
    return placed;
}

}  // namespace

namespace {

int powerOfTwoAtLeast(int v) {
    int p = 1;
    while (p < v) p *= 2;
    return p;
}

}  // namespace

PackSize pageTextureSize(PackSize used, const PackPageRule& rule) {
    PackSize texture{std::max(1, used.width - rule.trailing), std::max(1, used.height - rule.trailing)};
    if (rule.powerOfTwo) texture = {powerOfTwoAtLeast(texture.width), powerOfTwoAtLeast(texture.height)};
    return texture;
}

namespace {

// What a page costs: the pixels of its texture.
long textureArea(PackSize used, const PackPageRule& rule) {
    const PackSize texture = pageTextureSize(used, rule);
    return long{texture.width} * texture.height;
}

// The search stops trying pages once the tries together have gone over
// this many free rectangles (Placer::work; about half a second), so
// that tens of thousands of tiny frames still pack in seconds: it keeps
// the best page found by then.
constexpr long kSearchWork = 200'000'000;
constexpr int kMostAspect = 4;

// The smallest page, up to `most`, that takes every rectangle of `sizes`,
// their larger first. Each try packs them all on one page of a given
// size; the cheapest texture of those that took them all is kept. Pages
// that take them do not always grow with the size tried, so every page
// is judged by its own texture, not by where it lies.
class PageSearch {
public:
    PageSearch(const std::vector<PackSize>& sizes, PackSize most, const PackPageRule& rule)
        : sizes_(sizes), order_(largestFirst(sizes)), most_(most), rule_(rule) {
        for (const PackSize& s : sizes)
            if (s.width > 0 && s.height > 0)
                area_ += long{s.width} * s.height, widest_ = std::max(widest_, s.width),
                                                   tallest_ = std::max(tallest_, s.height);
    }

    // False when not even the largest page takes them all.
    bool run() {
        if (area_ > long{most_.width} * most_.height) return false;
        if (rule_.powerOfTwo) searchPowersOfTwo();
        if (!found()) searchWidths();
        // The largest page is tried whatever the search has cost: the
        // pages tried may all have been too small.
        if (!found()) workLeft_ = std::max(workLeft_, 1L), tryPage(most_.width, most_.height);
        return found();
    }

    const std::vector<PackPlace>& places() const { return places_; }
    PackSize used() const { return used_; }
    long cost() const { return cost_; }

private:
    bool found() const { return cost_ != LONG_MAX; }

    bool tryPage(int w, int h) {
        if (w < widest_ || h < tallest_ || w > most_.width || h > most_.height || workLeft_ <= 0) return false;
        std::vector<PackPlace> places;
        std::vector<PackSize> used;
        long work = 0;
        const bool packed = packOnPages(sizes_, order_, {}, {w, h}, true, places, used, work);
        workLeft_ -= work;
        if (!packed) return false;
        const PackSize size = used.empty() ? PackSize{} : used[0];
        const long cost = textureArea(size, rule_);
        if (cost < cost_ || (cost == cost_ && std::max(size.width, size.height) < std::max(used_.width, used_.height)))
            cost_ = cost, used_ = size, places_ = std::move(places);
        return true;
    }

    // The shortest page of width w that takes them and could be cheaper
    // than the best so far, by bisection between the height their area
    // needs and that bound. Pages stay within kMostAspect to one (unless
    // a rectangle is longer): past that, the pages the search finds save
    // next to nothing and only make textures awkward to look at and use.
    void searchHeight(int w) {
        if (w < widest_ || w > most_.width) return;
        int low = std::max({tallest_, static_cast<int>((area_ + w - 1) / w), (w + kMostAspect - 1) / kMostAspect});
        const long bound = found() ? (cost_ - 1) / std::max(1, w - rule_.trailing) + rule_.trailing : most_.height;
        int high = static_cast<int>(std::min<long>({most_.height, bound, std::max(tallest_, kMostAspect * w)}));
        if (low > high) return;
        // Before any page has taken them, heights grow from the least by
        // 1/16, 1/8, 1/4 ... of it, so that the first tries are near the
        // answer, not a page as tall as the largest.
        bool taken = false;
        for (long extra = std::max(1, low / 16); !found() && low + extra < high; extra *= 2) {
            const int h = static_cast<int>(low + extra);
            if (tryPage(w, h)) {
                taken = true, high = h;
                break;
            }
            low = h + 1;
        }
        if (!taken && !tryPage(w, high)) return;
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (tryPage(w, middle))
                high = middle;
            else
                low = middle + 1;
        }
    }

    // Widths from a quarter to four times the side of a square of their
    // area, one step in 12 %, from the square's outward; then around the
    // best width in halving steps down to a pixel.
    void searchWidths() {
        // 2^(k/6) in 4096ths, so that every system tries the same widths.
        static constexpr long kSteps[] = {4096, 4598,  5161,  5793,  6502,  7298, 8192,
                                          9195, 10321, 11585, 13004, 14596, 16384};
        const long side = std::lround(std::sqrt(static_cast<double>(area_)));
        searchHeight(static_cast<int>(side));
        for (std::size_t k = 1; k < std::size(kSteps); ++k) {
            searchHeight(static_cast<int>(std::min<long>(side * kSteps[k] / 4096, most_.width + 1L)));
            searchHeight(static_cast<int>(side * 4096 / kSteps[k]));
        }
        for (int step = std::max(1, used_.width / 16); step >= 1 && found(); step /= 2) {
            const int centre = used_.width;
            searchHeight(centre - step);
            searchHeight(centre + step);
        }
    }

    // Sides that are powers of two (and the trailing padding), the
    // cheapest first, until one takes them.
    void searchPowersOfTwo() {
        std::vector<PackSize> pages;
        for (int w = 1; w + rule_.trailing <= most_.width; w *= 2)
            for (int h = 1; h + rule_.trailing <= most_.height; h *= 2)
                if (long{w} * h >= area_) pages.push_back(PackSize{w + rule_.trailing, h + rule_.trailing});
        std::stable_sort(pages.begin(), pages.end(), [](PackSize a, PackSize b) {
            const long areaA = long{a.width} * a.height, areaB = long{b.width} * b.height;
            return areaA != areaB ? areaA < areaB : std::max(a.width, a.height) < std::max(b.width, b.height);
        });
        for (const PackSize& page : pages)
            if (tryPage(page.width, page.height)) return;
    }

    const std::vector<PackSize>& sizes_;
    std::vector<std::size_t> order_;
    PackSize most_;
    PackPageRule rule_;
    long area_ = 0, workLeft_ = kSearchWork;
    int widest_ = 0, tallest_ = 0;
    std::vector<PackPlace> places_;
    PackSize used_{};
    long cost_ = LONG_MAX;
};

// The last of several pages holds what the others left; packed again on
// its own, it takes the smallest page that holds that.
void shrinkLastPage(const std::vector<PackSize>& sizes, int maxSize, const PackPageRule& rule,
                    std::vector<PackPlace>& places, std::vector<PackSize>& pageSizes) {
    if (pageSizes.size() < 2) return;
    const int last = static_cast<int>(pageSizes.size() - 1);
    std::vector<std::size_t> members;
    std::vector<PackSize> memberSizes;
    for (std::size_t i = 0; i < sizes.size(); ++i)
        if (places[i].page == last && sizes[i].width > 0 && sizes[i].height > 0)
            members.push_back(i), memberSizes.push_back(sizes[i]);
    PageSearch search(memberSizes, {maxSize, maxSize}, rule);
    if (!search.run() || search.cost() >= textureArea(pageSizes.back(), rule)) return;
    for (std::size_t k = 0; k < members.size(); ++k)
        places[members[k]] = {last, search.places()[k].x, search.places()[k].y};
    pageSizes.back() = search.used();
}

}  // namespace

bool packMaxRects(const std::vector<PackSize>& sizes, int maxSize, std::vector<PackPlace>& places,
                  std::vector<PackSize>& pageSizes, const std::vector<std::size_t>& groupOf, const PackPageRule& rule) {
    if (!groupOf.empty() && groupOf.size() != sizes.size()) return false;
    for (const std::size_t g : groupOf)
        if (g >= sizes.size()) return false;
    // The smallest page that takes everything; in one page of the largest
    // size, a packer fills a long strip along the top instead.
    if (std::any_of(sizes.begin(), sizes.end(), [](PackSize s) { return s.width > 0 && s.height > 0; })) {
        PageSearch search(sizes, {maxSize, maxSize}, rule);
        if (search.run()) {
            places = search.places();
            pageSizes.assign(1, search.used());
            return true;
        }
    }
    long work = 0;
    if (!packOnPages(sizes, largestFirst(sizes), groupOf, {maxSize, maxSize}, false, places, pageSizes, work))
        return false;
    shrinkLastPage(sizes, maxSize, rule, places, pageSizes);
    return true;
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
