/*
 * Turns 16-bit frame pixels into 32-bit surface pixels while scaling them by nearest neighbour. A
 * placement is worked out from the surface size, tables of column and row boundaries are built
 * from it once, and each block is then drawn by looking its edges up in those tables. The drawing
 * and the rectangle reported for a block read the same boundaries, so the two agree. An upscaler
 * therefore holds for one surface size and has to be rebuilt when that changes.
 */
#include "platform/sdl/upscale.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "formats/limits.h"

namespace platform::sdl {

// Repeating the top bits makes the range end exactly at 255, which a plain shift would not:
// five-bit 31 becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132. Green has six bits in the 565
// layout, so it shifts by 2 and 4 instead.
uint32_t widenToArgb(uint16_t pixel, bool layoutIs555, uint32_t alphaBits) {
    uint32_t r, g, b;
    if (layoutIs555) {
        r = (pixel >> 10) & 31, g = (pixel >> 5) & 31, b = pixel & 31;
        g = (g << 3) | (g >> 2);
    } else {
        r = (pixel >> 11) & 31, g = (pixel >> 5) & 63, b = pixel & 31;
        g = (g << 2) | (g >> 4);
    }
    r = (r << 3) | (r >> 2), b = (b << 3) | (b >> 2);
    return alphaBits | (r << 16) | (g << 8) | b;
}

namespace {

#if !defined(__SSE2__)
// Without SSE2 this plain loop gives the same pixels. Source pixel x fills columns 2x and 2x + 1
// of both rows, so each row needs room for 2 * count pixels.
void widenRowDoubled(const uint16_t* source, int count, bool layoutIs555, uint32_t alphaBits, uint32_t* first,
                     uint32_t* second) {
    for (int x = 0; x < count; ++x)
        first[2 * x] = first[2 * x + 1] = second[2 * x] = second[2 * x + 1] =
            widenToArgb(source[x], layoutIs555, alphaBits);
}
#else
// A five-bit channel in each 16-bit lane widened to eight bits.
__m128i widen5(__m128i c) { return _mm_or_si128(_mm_slli_epi16(c, 3), _mm_srli_epi16(c, 2)); }

// `count` pixels of a frame row onto two surface rows at twice the width.
// The surface is read by the window system, not by us: where it is aligned,
// stores that bypass the cache save reading every line in before it is
// written.
void widenRowDoubled(const uint16_t* source, int count, bool layoutIs555, uint32_t alphaBits, uint32_t* first,
                     uint32_t* second) {
    // One test covers the whole run, since each store advances 16 bytes. Both rows must pass,
    // because a streaming store to an unaligned address faults.
    const bool aligned = (reinterpret_cast<uintptr_t>(first) | reinterpret_cast<uintptr_t>(second)) % 16 == 0;
    const auto store = [aligned](uint32_t* at, __m128i value) {
        if (aligned)
            _mm_stream_si128(reinterpret_cast<__m128i*>(at), value);
        else
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at), value);
    };
    const __m128i five = _mm_set1_epi16(31), six = _mm_set1_epi16(63);
    // Only the upper half of alphaBits is used; it shares a 16-bit lane with red.
    const __m128i alpha = _mm_set1_epi16(static_cast<short>(alphaBits >> 16));
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
        __m128i r, g;
        if (layoutIs555) {
            r = widen5(_mm_and_si128(_mm_srli_epi16(v, 10), five));
            g = widen5(_mm_and_si128(_mm_srli_epi16(v, 5), five));
        } else {
            // Red is the topmost field here and the shift fills with zeros, so no mask is needed.
            r = widen5(_mm_srli_epi16(v, 11));
            const __m128i g6 = _mm_and_si128(_mm_srli_epi16(v, 5), six);
            g = _mm_or_si128(_mm_slli_epi16(g6, 2), _mm_srli_epi16(g6, 4));
        }
        const __m128i b = widen5(_mm_and_si128(v, five));
        const __m128i low = _mm_or_si128(_mm_slli_epi16(g, 8), b);  // GGBB
        const __m128i high = _mm_or_si128(alpha, r);                // AARR
        // Interleaving puts the GGBB half first in memory, which on this little-endian processor
        // reads back as 0xAARRGGBB.
        const __m128i pixels[2] = {_mm_unpacklo_epi16(low, high), _mm_unpackhi_epi16(low, high)};
        for (int half = 0; half < 2; ++half) {
            const __m128i pairs[2] = {_mm_unpacklo_epi32(pixels[half], pixels[half]),
                                      _mm_unpackhi_epi32(pixels[half], pixels[half])};
            for (int k = 0; k < 2; ++k) {
                // Each store holds two source pixels, each twice. With x = 8, half = 1 and k = 1
                // it starts at column 28, where pixel 14 belongs.
                const int at = 2 * x + 8 * half + 4 * k;
                store(first + at, pairs[k]);
                store(second + at, pairs[k]);
            }
        }
    }
    // The last count % 8 pixels go one by one, so nothing is read or written past the run.
    for (; x < count; ++x)
        first[2 * x] = first[2 * x + 1] = second[2 * x] = second[2 * x + 1] =
            widenToArgb(source[x], layoutIs555, alphaBits);
}
#endif

}  // namespace

// A 1920 x 1080 surface allows scales 3 and 2; the smaller wins, giving 1280 x 960 at left 320,
// top 60.
Placement placeFrame(int surfaceWidth, int surfaceHeight) {
    Placement p;
    const int scale = std::min(surfaceWidth / kFrameWidth, surfaceHeight / kFrameHeight);
    if (scale >= 1) {
        p.width = kFrameWidth * scale;
        p.height = kFrameHeight * scale;
    } else if (static_cast<long>(surfaceWidth) * kFrameHeight <= static_cast<long>(surfaceHeight) * kFrameWidth) {
        p.width = surfaceWidth;
        // A 320 x 480 surface gets a 320 x 240 frame. The minimum of 1 keeps a very narrow surface
        // from rounding the height down to nothing.
        p.height = std::max(1, surfaceWidth * kFrameHeight / kFrameWidth);
    } else {
        p.height = surfaceHeight;
        p.width = std::max(1, surfaceHeight * kFrameWidth / kFrameHeight);
    }
    p.left = (surfaceWidth - p.width) / 2;
    p.top = (surfaceHeight - p.height) / 2;
    return p;
}

// Leaves widening at the table way; a caller whose surface suits the computed way sets widening
// and alphaBits afterwards.
Upscaler makeUpscaler(const Placement& placement) {
    Upscaler u;
    u.placement = placement;
    u.sourceColumn.resize(static_cast<std::size_t>(placement.width));
    for (int x = 0; x < placement.width; ++x)
        u.sourceColumn[static_cast<std::size_t>(x)] =
            static_cast<int>(static_cast<long>(x) * kFrameWidth / placement.width);
    // Frame column c covers surface columns x with x * 640 / width == c.
    u.firstColumn.resize(kFrameWidth + 1);
    // The division rounds up, the inverse of the rounding down in sourceColumn. At width 1280
    // column 1 begins at 2; at width 320 columns 1 and 2 both begin at 1, so column 1 is empty and
    // not drawn. The extra last entry equals the width, so a block's right edge can be looked up
    // like its left.
    for (int c = 0; c <= kFrameWidth; ++c)
        u.firstColumn[static_cast<std::size_t>(c)] =
            static_cast<int>((static_cast<long>(c) * placement.width + kFrameWidth - 1) / kFrameWidth);
    // Frame row r covers surface rows y with y * 480 / height == r.
    u.firstRow.resize(kFrameHeight + 1);
    for (int r = 0; r <= kFrameHeight; ++r)
        u.firstRow[static_cast<std::size_t>(r)] =
            static_cast<int>((static_cast<long>(r) * placement.height + kFrameHeight - 1) / kFrameHeight);
    return u;
}

// The block must lie within the frame and the placement must fit the surface, as nothing is
// clipped here. The table is needed even when widening is computed, because scales other than
// exactly two always go through it.
void upscaleBlock(const Upscaler& u, const uint16_t* frame, const FrameRect& block, const uint32_t* table,
                  uint8_t* surface, int pitch) {
    const Placement& p = u.placement;
    const int* column = u.sourceColumn.data();
    const int x0 = u.firstColumn[static_cast<std::size_t>(block.left)];
    const int x1 = u.firstColumn[static_cast<std::size_t>(block.right)];
    const std::size_t blockBytes = static_cast<std::size_t>(x1 - x0) * 4;
    const bool doubled = p.width == 2 * kFrameWidth && p.height == 2 * kFrameHeight;
    auto surfaceRow = [&](int y) {
        // The pitch counts bytes, so it is applied before the cast; p.left counts pixels and is
        // added after it.
        return reinterpret_cast<uint32_t*>(surface + static_cast<long>(p.top + y) * pitch) + p.left;
    };
    for (int r = block.top; r < block.bottom; ++r) {
        const int y0 = u.firstRow[static_cast<std::size_t>(r)], y1 = u.firstRow[static_cast<std::size_t>(r) + 1];
        // When the frame is shrunk, some of its rows own no surface row and are skipped.
        if (y0 >= y1) continue;
        const uint16_t* source = frame + r * kFrameWidth;
        uint32_t* first = surfaceRow(y0);
        if (doubled) {
            // The common case of a 1280 x 960 frame: each pixel becomes two
            // stores of a doubled word, one on each of its two rows, with no
            // column table and no second pass over the row.
            const int count = block.right - block.left;
            uint32_t* second = surfaceRow(y0 + 1);
            if (u.widening != Widening::Table) {
                widenRowDoubled(source + block.left, count, u.widening == Widening::Rgb555ToArgb, u.alphaBits,
                                first + x0, second + x0);
                continue;
            }
            for (int x = block.left; x < block.right; ++x) {
                // The multiplication copies the 32-bit pixel into both halves of the word, so one
                // store writes two equal neighbours.
                const uint64_t pair = table[source[x]] * 0x100000001ull;
                std::memcpy(first + 2 * x, &pair, sizeof pair);
                std::memcpy(second + 2 * x, &pair, sizeof pair);
            }
            continue;
        }
        // Scales the row once, with x counted from the frame's left edge; the loop below copies
        // the finished pixels to the other surface rows it covers.
        for (int x = x0; x < x1; ++x) first[x] = table[source[column[x]]];
        for (int y = y0 + 1; y < y1; ++y) std::memcpy(surfaceRow(y) + x0, first + x0, blockBytes);
    }
#if defined(__SSE2__)
    // Streaming stores are weakly ordered, so the fence comes once, after the last row.
    _mm_sfence();  // the streamed stores are seen before the surface is sent
#endif
}

void upscaleRows(const Upscaler& u, const uint16_t* frame, int rowBegin, int rowEnd, const uint32_t* table,
                 uint8_t* surface, int pitch) {
    upscaleBlock(u, frame, FrameRect{0, rowBegin, kFrameWidth, rowEnd}, table, surface, pitch);
}

// Sizes are differences of boundaries, so neighbouring blocks meet without gap or overlap, and a
// block can come out empty when the frame is shrunk. At twice the size with left 320, columns 16
// to 32 give x = 352 and width 32.
SurfaceRect surfaceRectOf(const Upscaler& u, const FrameRect& block) {
    const auto at = [](const std::vector<int>& v, int i) { return v[static_cast<std::size_t>(i)]; };
    const int x0 = at(u.firstColumn, block.left), y0 = at(u.firstRow, block.top);
    return SurfaceRect{u.placement.left + x0, u.placement.top + y0, at(u.firstColumn, block.right) - x0,
                       at(u.firstRow, block.bottom) - y0};
}

}  // namespace platform::sdl
