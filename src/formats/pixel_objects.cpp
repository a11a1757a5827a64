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

std::vector<PixelObject> findObjects(const Pixel16* pixels, int width, int height) {
    std::vector<PixelObject> objects;
    if (width <= 0 || height <= 0) return objects;
    ObjectFill fill(pixels, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (fill.startsObject(x, y)) {
                PixelObject object = emptyAt(x, y);
                fill.fill(x, y, object);
                objects.push_back(object);
            }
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
