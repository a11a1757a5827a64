#include "platform/sdl/upscale.h"

#include <algorithm>
#include <cstring>

namespace platform::sdl {
namespace {
constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 480;
}  // namespace

Placement placeFrame(int surfaceWidth, int surfaceHeight) {
    Placement p;
    const int scale = std::min(surfaceWidth / kFrameWidth, surfaceHeight / kFrameHeight);
    if (scale >= 1) {
        p.width = kFrameWidth * scale;
        p.height = kFrameHeight * scale;
    } else if (static_cast<long>(surfaceWidth) * kFrameHeight <= static_cast<long>(surfaceHeight) * kFrameWidth) {
        p.width = surfaceWidth;
        p.height = std::max(1, surfaceWidth * kFrameHeight / kFrameWidth);
    } else {
        p.height = surfaceHeight;
        p.width = std::max(1, surfaceHeight * kFrameWidth / kFrameHeight);
    }
    p.left = (surfaceWidth - p.width) / 2;
    p.top = (surfaceHeight - p.height) / 2;
    return p;
}

Upscaler makeUpscaler(const Placement& placement) {
    Upscaler u;
    u.placement = placement;
    u.sourceColumn.resize(static_cast<std::size_t>(placement.width));
    for (int x = 0; x < placement.width; ++x)
        u.sourceColumn[static_cast<std::size_t>(x)] = static_cast<int>(static_cast<long>(x) * kFrameWidth / placement.width);
    // Frame row r covers surface rows y with y * 480 / height == r.
    u.firstRow.resize(kFrameHeight + 1);
    for (int r = 0; r <= kFrameHeight; ++r)
        u.firstRow[static_cast<std::size_t>(r)] =
            static_cast<int>((static_cast<long>(r) * placement.height + kFrameHeight - 1) / kFrameHeight);
    return u;
}

void upscaleRows(const Upscaler& u, const uint16_t* frame, int rowBegin, int rowEnd, const uint32_t* table,
                 uint8_t* surface, int pitch) {
    const Placement& p = u.placement;
    const int* column = u.sourceColumn.data();
    const std::size_t rowBytes = static_cast<std::size_t>(p.width) * 4;
    const bool doubled = p.width == 2 * kFrameWidth && p.height == 2 * kFrameHeight;
    for (int r = rowBegin; r < rowEnd; ++r) {
        const int y0 = u.firstRow[static_cast<std::size_t>(r)], y1 = u.firstRow[static_cast<std::size_t>(r) + 1];
        if (y0 >= y1) continue;
        const uint16_t* source = frame + r * kFrameWidth;
        auto* first = reinterpret_cast<uint32_t*>(surface + static_cast<long>(p.top + y0) * pitch) + p.left;
        if (doubled) {
            // The common case of a 1280 x 960 frame: each pixel becomes two
            // stores of a doubled word, one on each of its two rows, with no
            // column table and no second pass over the row.
            auto* second = reinterpret_cast<uint32_t*>(surface + static_cast<long>(p.top + y0 + 1) * pitch) + p.left;
            for (int x = 0; x < kFrameWidth; ++x) {
                const uint64_t pair = table[source[x]] * 0x100000001ull;
                std::memcpy(first + 2 * x, &pair, sizeof pair);
                std::memcpy(second + 2 * x, &pair, sizeof pair);
            }
            continue;
        }
        for (int x = 0; x < p.width; ++x) first[x] = table[source[column[x]]];
        for (int y = y0 + 1; y < y1; ++y)
            std::memcpy(surface + static_cast<long>(p.top + y) * pitch + static_cast<long>(p.left) * 4, first, rowBytes);
    }
}

}  // namespace platform::sdl
