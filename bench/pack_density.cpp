// Packing density of sprtool pack's MaxRects packer beside a plain shelf
// packer on the same trimmed sprites: sprite pixels / texture pixels, on
// one page as small as each packer can make it, and what finding that
// page costs the MaxRects packer.
//   pack_density SPRITE...
#include <chrono>
#include <cstdio>
#include <iostream>

#include "formats/pixel_objects.h"
#include "sprtool/options.h"
#include "sprtool/packer.h"
#include "sprtool/sprite_pixels.h"

namespace {

// The page pack's own search gives, padding cut off, and the seconds the
// packer took.
double maxRectsDensity(const std::vector<PackSize>& sizes, int padding, long area, PackSize& page, double& seconds) {
    std::vector<PackPlace> places;
    std::vector<PackSize> pages;
    const auto start = std::chrono::steady_clock::now();
    const bool packed = packMaxRects(sizes, 16384 + padding, places, pages, {}, PackPageRule{padding, false});
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!packed || pages.size() != 1) return 0;
    page = pageTextureSize(pages[0], PackPageRule{padding, false});
    return double(area) / (double(page.width) * page.height);
}

// The smallest square page side (in steps of 4) on which the shelves take
// every rectangle on one page, and the density there.
double shelfDensity(const std::vector<PackSize>& sizes, long area, int& side) {
    std::vector<PackPlace> places;
    std::vector<PackSize> pages;
    for (side = 16; side <= 16384; side += 4)
        if (packShelves(sizes, side, places, pages) && pages.size() == 1)
            return double(area) / (double(pages[0].width) * pages[0].height);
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
        int shelfSide = 0;
        PackSize page;
        double seconds = 0;
        const double maxRects = maxRectsDensity(padded, padding, area, page, seconds);
        const double shelves = shelfDensity(padded, area, shelfSide);
        std::printf(
            "%zu sprites, padding %d: MaxRects %.1f %% (page %d x %d, packed in %.3f s), shelves %.1f %% (page side "
            "%d), ratio %.2fx\n",
            sizes.size(), padding, 100 * maxRects, page.width, page.height, seconds, 100 * shelves, shelfSide,
            maxRects / shelves);
    }
    return 0;
}
