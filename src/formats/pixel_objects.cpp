#include "formats/pixel_objects.h"

#include <algorithm>
#include <climits>
#include <deque>

namespace {

// A breadth-first fill over 8-connected non-zero pixels: its queue holds
// the frontier, and what was seen is one bit a pixel, so a large sheet
// costs little beyond its own pixels.
class ObjectFill {
public:
    ObjectFill(const Pixel16* pixels, int width, int height)
        : pixels_(pixels),
          width_(width),
          height_(height),
          seen_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), false) {}

    bool startsObject(int x, int y) const { return pixels_[index(x, y)] != 0 && !seen_[index(x, y)]; }

    // Fills from (x, y), which startsObject, growing `object` by each pixel.
    void fill(int x, int y, PixelObject& object) {
        mark(x, y);
        while (!queue_.empty()) {
            const std::size_t at = queue_.front();
            queue_.pop_front();
            const int px = static_cast<int>(at % static_cast<std::size_t>(width_));
            const int py = static_cast<int>(at / static_cast<std::size_t>(width_));
            object.left = std::min(object.left, px), object.right = std::max(object.right, px);
            object.top = std::min(object.top, py), object.bottom = std::max(object.bottom, py);
            ++object.pixels;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = px + dx, ny = py + dy;
                    if (nx >= 0 && ny >= 0 && nx < width_ && ny < height_ && startsObject(nx, ny)) mark(nx, ny);
                }
        }
    }

private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
    }
    void mark(int x, int y) {
        seen_[index(x, y)] = true;
        queue_.push_back(index(x, y));
    }

    const Pixel16* pixels_;
    int width_, height_;
    std::vector<bool> seen_;
    std::deque<std::size_t> queue_;
};

PixelObject emptyAt(int x, int y) { return PixelObject{x, y, x, y, 0}; }

// The box clipped to the picture; false when nothing is left.
bool clip(int width, int height, int& left, int& top, int& right, int& bottom) {
    left = std::max(left, 0), top = std::max(top, 0);
    right = std::min(right, width - 1), bottom = std::min(bottom, height - 1);
    return left <= right && top <= bottom;
}

}  // namespace

namespace {

int rootOf(std::vector<int>& parent, int i) {
    while (parent[static_cast<std::size_t>(i)] != i)
        i = parent[static_cast<std::size_t>(i)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(i)])];
    return i;
}

}  // namespace

ObjectScan::ObjectScan(int width) : width_(width) {}

void ObjectScan::addRow(const Pixel16* row) {
    // Runs of non-zero pixels: a run joins every run of the row above that
    // it touches, sideways or diagonally, through a union-find; each pixel
    // is looked at once.
    const int y = y_++;
    here_.clear();
    std::size_t scan = 0;  // the first run above that may touch
    for (int x = 0; x < width_;) {
        if (row[x] == 0) {
            ++x;
            continue;
        }
        const int left = x;
        while (x < width_ && row[x] != 0) ++x;
        const int right = x - 1;
        int label = -1;
        while (scan < above_.size() && above_[scan].right < left - 1) ++scan;
        for (std::size_t k = scan; k < above_.size() && above_[k].left <= right + 1; ++k) {
            const int other = rootOf(parent_, above_[k].label);
            if (label < 0) {
                label = other;
                continue;
            }
            const int mine = rootOf(parent_, label);
            if (mine == other) continue;
            // The group whose first pixel comes first keeps its label.
            FoundObject &a = labels_[static_cast<std::size_t>(mine)], &b = labels_[static_cast<std::size_t>(other)];
            const bool mineFirst = a.object.top < b.object.top || (a.object.top == b.object.top && a.firstX < b.firstX);
            FoundObject& kept = mineFirst ? a : b;
            const FoundObject& gone = mineFirst ? b : a;
            kept.object.left = std::min(kept.object.left, gone.object.left);
            kept.object.right = std::max(kept.object.right, gone.object.right);
            kept.object.top = std::min(kept.object.top, gone.object.top);
            kept.object.bottom = std::max(kept.object.bottom, gone.object.bottom);
            kept.object.pixels += gone.object.pixels;
            parent_[static_cast<std::size_t>(mineFirst ? other : mine)] = mineFirst ? mine : other;
            label = mineFirst ? mine : other;
        }
        if (label < 0) {
            label = static_cast<int>(labels_.size());
            parent_.push_back(label);
            seenInRow_.push_back(-1);
            labels_.push_back({PixelObject{left, y, right, y, 0}, left});
        }
        label = rootOf(parent_, label);
        PixelObject& o = labels_[static_cast<std::size_t>(label)].object;
        o.left = std::min(o.left, left), o.right = std::max(o.right, right), o.bottom = std::max(o.bottom, y);
        o.pixels += right - left + 1;
        here_.push_back({left, right, label});
    }
    std::swap(above_, here_);
    // The groups still growing are the roots of this row's runs; a group
    // none of whose pixels is in this row can grow no more, since any pixel
    // of it to come would touch one here. Only the growing groups are
    // referred to from now on, so they are numbered afresh: the scan holds
    // two rows' groups, however many objects the picture has.
    openTop_ = INT_MAX;
    next_.clear();
    renumbered_.resize(labels_.size());
    for (Run& run : above_) {
        const auto root = static_cast<std::size_t>(rootOf(parent_, run.label));
        if (seenInRow_[root] != y) {
            seenInRow_[root] = y;
            renumbered_[root] = static_cast<int>(next_.size());
            next_.push_back(labels_[root]);
            openTop_ = std::min(openTop_, labels_[root].object.top);
        }
        run.label = renumbered_[root];
    }
    for (std::size_t label = 0; label < labels_.size(); ++label)
        if (parent_[label] == static_cast<int>(label) && seenInRow_[label] != y) finished_.push_back(labels_[label]);
    labels_.swap(next_);
    parent_.resize(labels_.size());
    for (std::size_t label = 0; label < labels_.size(); ++label) parent_[label] = static_cast<int>(label);
    seenInRow_.assign(labels_.size(), -1);
}

void ObjectScan::finish() {
    for (const FoundObject& growing : labels_) finished_.push_back(growing);
    labels_.clear();
    parent_.clear();
    seenInRow_.clear();
    above_.clear();
    openTop_ = INT_MAX;
}

std::vector<FoundObject> ObjectScan::takeFinished() {
    std::vector<FoundObject> taken;
    taken.swap(finished_);
    return taken;
}

std::vector<PixelObject> findObjects(const Pixel16* pixels, int width, int height) {
    std::vector<PixelObject> objects;
    if (width <= 0 || height <= 0) return objects;
    ObjectScan scan(width);
    for (int y = 0; y < height; ++y)
        scan.addRow(pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width));
    scan.finish();
    std::vector<FoundObject> found = scan.takeFinished();
    std::sort(found.begin(), found.end(), firstPixelFirst);
    for (const FoundObject& f : found) objects.push_back(f.object);
    return objects;
}

bool objectsTouching(const Pixel16* pixels, int width, int height, int left, int top, int right, int bottom,
                     PixelObject& bounds) {
    if (width <= 0 || height <= 0 || !clip(width, height, left, top, right, bottom)) return false;
    ObjectFill fill(pixels, width, height);
    bool found = false;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (fill.startsObject(x, y)) {
                if (!found) bounds = emptyAt(x, y);
                found = true;
                fill.fill(x, y, bounds);
            }
    return found;
}

bool nonZeroBounds(const Pixel16* pixels, int width, int height, int left, int top, int right, int bottom,
                   PixelObject& bounds) {
    if (width <= 0 || height <= 0 || !clip(width, height, left, top, right, bottom)) return false;
    bool found = false;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            if (pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] ==
                0)
                continue;
            if (!found) bounds = emptyAt(x, y);
            found = true;
            bounds.left = std::min(bounds.left, x), bounds.right = std::max(bounds.right, x);
            bounds.top = std::min(bounds.top, y), bounds.bottom = std::max(bounds.bottom, y);
            ++bounds.pixels;
        }
    return found;
}
