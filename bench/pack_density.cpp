// Packing density of sprtool pack's MaxRects packer beside a plain shelf
// packer on the same trimmed sprites: sprite pixels / texture pixels, on
// one page as small as each packer can make it.
//   pack_density SPRITE...
#include <cstdio>
#include <iostream>

#include "formats/pixel_objects.h"
#include "sprtool/options.h"
#include "sprtool/packer.h"
#include "sprtool/sprite_pixels.h"

namespace {

// The smallest square page side (in steps of 4) that takes every rectangle
// on one page, and the density there.
double bestDensity(const std::vector<PackSize>& sizes, long area, bool maxRects, int& side) {
    std::vector<PackPlace> places;
    std::vector<PackSize> pages;
    for (side = 16; side <= 16384; side += 4) {
        const bool packed =
            maxRects ? packMaxRects(sizes, side, places, pages) : packShelves(sizes, side, places, pages);
        if (packed && pages.size() == 1) return double(area) / (double(pages[0].width) * pages[0].height);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<PackSize> sizes;
    long area = 0;
    const SpriteOptions none;
    for (int i = 1; i < argc; ++i) {
        SpriteImage sprite;
        if (!readSpriteFile(argv[i], none, sprite, std::cerr)) return 1;
        PixelObject box;
        if (!nonZeroBounds(sprite.pixels.data(), sprite.width, sprite.height, 0, 0, sprite.width - 1, sprite.height - 1,
                           box))
            continue;
        sizes.push_back({box.right - box.left + 1, box.bottom - box.top + 1});
        area += long{sizes.back().width} * sizes.back().height;
    }
    for (const int padding : {0, 2}) {
        std::vector<PackSize> padded = sizes;
        long paddedArea = 0;
        for (PackSize& s : padded) s.width += padding, s.height += padding, paddedArea += long{s.width} * s.height;
        int maxSide = 0, shelfSide = 0;
        const double maxRects = bestDensity(padded, area, true, maxSide);
        const double shelves = bestDensity(padded, area, false, shelfSide);
        std::printf(
            "%zu sprites, padding %d: MaxRects %.1f %% (page side %d), shelves %.1f %% (page side %d), "
            "ratio %.2fx\n",
            sizes.size(), padding, 100 * maxRects, maxSide, 100 * shelves, shelfSide, maxRects / shelves);
    }
    return 0;
}
