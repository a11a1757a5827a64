#pragma once
// The reading order of a picture's objects: rows from the top, each left
// to right. A row's band runs from the top of the topmost object not yet
// placed to the lowest bottom of the objects that start no lower than that
// object's bottom (frames of unequal heights in one strip); the row is
// every object left whose vertical middle lies in the band. The band is
// found in one step, so rows never chain into one another, as they would
// on a packed sheet whose tiles touch.
//
// Objects may come as a scan finds them: a row is settled, and can be
// written, as soon as no object yet to come can start inside its band.
#include <climits>
#include <functional>
#include <vector>

#include "formats/pixel_objects.h"

// An object in its row of the reading order.
struct OrderedObject {
    PixelObject object;
    int row = 0;
};

class ReadingOrder {
public:
    // An object; `tie` orders objects of the same top and left (the
    // column of the first pixel, or the place in a list).
    void add(const PixelObject& object, long tie);
    // Hands on every row that objects still to come cannot change (each
    // of them starts at `frontier` or below), an object at a time, each
    // row let go of as it is handed on.
    void settle(int frontier, const std::function<void(const OrderedObject&)>& take);
    // The rest: no object is to come.
    void finish(const std::function<void(const OrderedObject&)>& take);
    // The same, appended to `out`.
    void settle(int frontier, std::vector<OrderedObject>& out);
    void finish(std::vector<OrderedObject>& out);

private:
    struct Entry {
        PixelObject object;
        long tie;
    };
    // The objects not yet placed by their top row: a row is found from the
    // rows its band covers alone, however many objects wait below.
    std::vector<std::vector<Entry>> byTop_;
    std::size_t waiting_ = 0;
    std::size_t highestTop_ = 0;  // no object waits above it
    int frontier_ = INT_MIN;      // the last frontier settled to
    // The next row's first object and band, kept up as objects come, so
    // that a frontier moving a row at a time costs no new pass over them.
    bool bandKnown_ = false;
    Entry bandFirst_{};
    int bandBottom_ = 0;
    std::vector<Entry> row_;
    int rows_ = 0;
};

// The objects of a list in reading order.
std::vector<OrderedObject> inReadingOrder(const std::vector<PixelObject>& objects);
