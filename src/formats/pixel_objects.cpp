#include "formats/pixel_objects.h"

#include <algorithm>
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

// A group being found: its box, its size, and its first pixel row by row.
struct Label {
    PixelObject object;
    long firstY, firstX;
};

int rootOf(std::vector<int>& parent, int i) {
    while (parent[static_cast<std::size_t>(i)] != i)
        i = parent[static_cast<std::size_t>(i)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(i)])];
    return i;
}

}  // namespace

std::vector<PixelObject> findObjects(const Pixel16* pixels, int width, int height) {
    // Runs of non-zero pixels, row by row: a run joins every run of the row
    // above that it touches, sideways or diagonally, through a union-find;
    // each pixel is looked at once.
    struct Run {
        int left, right, label;  // columns inclusive
    };
    std::vector<PixelObject> objects;
    if (width <= 0 || height <= 0) return objects;
    std::vector<int> parent;
    std::vector<Label> labels;
    std::vector<Run> above, here;
    for (int y = 0; y < height; ++y) {
        const Pixel16* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        here.clear();
        std::size_t scan = 0;  // the first run above that may touch
        for (int x = 0; x < width;) {
            if (row[x] == 0) {
                ++x;
                continue;
            }
            const int left = x;
            while (x < width && row[x] != 0) ++x;
            const int right = x - 1;
            int label = -1;
            while (scan < above.size() && above[scan].right < left - 1) ++scan;
            for (std::size_t k = scan; k < above.size() && above[k].left <= right + 1; ++k) {
                const int other = rootOf(parent, above[k].label);
                if (label < 0) {
                    label = other;
                    continue;
                }
                const int mine = rootOf(parent, label);
                if (mine == other) continue;
                // The group whose first pixel comes first keeps its label.
                Label &a = labels[static_cast<std::size_t>(mine)], &b = labels[static_cast<std::size_t>(other)];
                const bool mineFirst = a.firstY < b.firstY || (a.firstY == b.firstY && a.firstX < b.firstX);
                Label& kept = mineFirst ? a : b;
                const Label& gone = mineFirst ? b : a;
                kept.object.left = std::min(kept.object.left, gone.object.left);
                kept.object.right = std::max(kept.object.right, gone.object.right);
                kept.object.top = std::min(kept.object.top, gone.object.top);
                kept.object.bottom = std::max(kept.object.bottom, gone.object.bottom);
                kept.object.pixels += gone.object.pixels;
                parent[static_cast<std::size_t>(mineFirst ? other : mine)] = mineFirst ? mine : other;
                label = mineFirst ? mine : other;
            }
            if (label < 0) {
                label = static_cast<int>(labels.size());
                parent.push_back(label);
                labels.push_back({PixelObject{left, y, right, y, 0}, y, left});
            }
            label = rootOf(parent, label);
            PixelObject& o = labels[static_cast<std::size_t>(label)].object;
            o.left = std::min(o.left, left), o.right = std::max(o.right, right), o.bottom = std::max(o.bottom, y);
            o.pixels += right - left + 1;
            here.push_back({left, right, label});
        }
        std::swap(above, here);
    }
    std::vector<const Label*> found;
    for (std::size_t i = 0; i < labels.size(); ++i)
        if (parent[i] == static_cast<int>(i)) found.push_back(&labels[i]);
    std::sort(found.begin(), found.end(), [](const Label* a, const Label* b) {
        return a->firstY != b->firstY ? a->firstY < b->firstY : a->firstX < b->firstX;
    });
    for (const Label* l : found) objects.push_back(l->object);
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
