#include "sprtool/reading_order.h"

#include <algorithm>
#include <climits>
#include <tuple>

namespace {

auto placeOf(const PixelObject& o, long tie) { return std::make_tuple(o.top, o.left, tie); }

}  // namespace

void ReadingOrder::add(const PixelObject& object, long tie) {
    const auto top = static_cast<std::size_t>(std::max(object.top, 0));
    if (top >= byTop_.size()) byTop_.resize(top + 1);
    byTop_[top].push_back({object, tie});
    highestTop_ = waiting_++ == 0 ? top : std::min(highestTop_, top);
    // An object before the next row's first starts a band of its own; one
    // that starts within the band may reach it further down.
    if (bandKnown_) {
        if (placeOf(object, tie) < placeOf(bandFirst_.object, bandFirst_.tie))
            bandKnown_ = false;
        else if (object.top <= bandFirst_.object.bottom)
            bandBottom_ = std::max(bandBottom_, object.bottom);
    }
}

void ReadingOrder::settle(int frontier, const std::function<void(const OrderedObject&)>& take) {
    // Objects to come start at the frontier or below: they can neither be
    // the topmost object left nor have their middle in a band that ends
    // above it. So with the frontier where it was, no more rows are whole.
    if (frontier <= frontier_) return;
    frontier_ = frontier;
    while (waiting_ > 0) {
        while (byTop_[highestTop_].empty()) ++highestTop_;
        const auto below = [&](int bottom) { return std::min(byTop_.size(), static_cast<std::size_t>(bottom) + 1); };
        if (!bandKnown_) {
            const std::vector<Entry>& topmost = byTop_[highestTop_];
            bandFirst_ = *std::min_element(topmost.begin(), topmost.end(), [](const Entry& a, const Entry& b) {
                return std::tie(a.object.left, a.tie) < std::tie(b.object.left, b.tie);
            });
            // The band: the lowest bottom of the objects that start no
            // lower than the first one's bottom.
            bandBottom_ = bandFirst_.object.bottom;
            for (std::size_t top = highestTop_; top < below(bandFirst_.object.bottom); ++top)
                for (const Entry& e : byTop_[top]) bandBottom_ = std::max(bandBottom_, e.object.bottom);
            bandKnown_ = true;
        }
        // The row is whole once its band ends above the frontier.
        const int bandBottom = bandBottom_;
        if (bandBottom >= frontier) return;
        bandKnown_ = false;
        // The row: every object whose middle lies in the band, which starts
        // in it.
        const long bottom2 = 2L * bandBottom;
        row_.clear();
        for (std::size_t top = highestTop_; top < below(bandBottom); ++top) {
            std::vector<Entry>& entries = byTop_[top];
            const auto rest = std::stable_partition(entries.begin(), entries.end(), [&](const Entry& e) {
                return long{e.object.top} + e.object.bottom > bottom2;
            });
            row_.insert(row_.end(), rest, entries.end());
            entries.erase(rest, entries.end());
            if (entries.empty()) std::vector<Entry>().swap(entries);  // a row's worth each, held no longer
        }
        // Left to right. The row is taken in the order of its middles, then
        // sorted by left alone with std::sort, as sprtool always has: objects
        // at the same left come in the order that sort leaves them, so that
        // the files of a sheet keep their numbers.
        std::sort(row_.begin(), row_.end(), [](const Entry& a, const Entry& b) {
            const long am = long{a.object.top} + a.object.bottom, bm = long{b.object.top} + b.object.bottom;
            return std::tie(am, a.object.top, a.object.left, a.tie) < std::tie(bm, b.object.top, b.object.left, b.tie);
        });
        std::sort(row_.begin(), row_.end(),
                  [](const Entry& a, const Entry& b) { return a.object.left < b.object.left; });
        for (const Entry& e : row_) take({e.object, rows_});
        waiting_ -= row_.size();
        ++rows_;
    }
}

void ReadingOrder::finish(const std::function<void(const OrderedObject&)>& take) { settle(INT_MAX, take); }

void ReadingOrder::settle(int frontier, std::vector<OrderedObject>& out) {
    settle(frontier, [&out](const OrderedObject& o) { out.push_back(o); });
}

void ReadingOrder::finish(std::vector<OrderedObject>& out) { settle(INT_MAX, out); }

std::vector<OrderedObject> inReadingOrder(const std::vector<PixelObject>& objects) {
    ReadingOrder order;
    for (std::size_t i = 0; i < objects.size(); ++i) order.add(objects[i], long(i));
    std::vector<OrderedObject> ordered;
    order.finish(ordered);
    return ordered;
}
