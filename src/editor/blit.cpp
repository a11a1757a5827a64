/*
 * Copies pixel blocks and draws the box's outline, writing only inside the screen. Both block
 * copies take their visible part from clipToScreen, then step the screen by kFrameWidth and the
 * source by its own stride, counted in pixels; the transparent one hands each row to
 * copyRowTransparent. The outline is clipped line by line in fillRow and fillColumn instead.
 */
#include "editor/blit.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "formats/limits.h"

// A 32-wide block at left -10 has x0 = 0 and x1 = 22, so firstColumn is 10, columns 22 and screenX
// 0. A block wholly off the screen gives zero rows, and the callers' loops do not run.
ClippedBlock clipToScreen(int left, int top, int width, int height) {
    ClippedBlock c;
    if (width <= 0 || height <= 0) return c;
    const long x0 = std::max<long>(left, 0), x1 = std::min<long>(static_cast<long>(left) + width, kFrameWidth);
    const long y0 = std::max<long>(top, 0), y1 = std::min<long>(static_cast<long>(top) + height, kFrameHeight);
    if (x0 >= x1 || y0 >= y1) return c;
    c.firstColumn = static_cast<int>(x0 - left);
    c.firstRow = static_cast<int>(y0 - top);
    c.columns = static_cast<int>(x1 - x0);
    c.rows = static_cast<int>(y1 - y0);
    c.screenX = static_cast<int>(x0);
    c.screenY = static_cast<int>(y0);
    return c;
}

void copyOpaque(Pixel16* screen, const Pixel16* source, int sourceStride, int left, int top, int width, int height) {
    const ClippedBlock c = clipToScreen(left, top, width, height);
    for (int r = 0; r < c.rows; ++r)
        std::memcpy(
            screen + (c.screenY + r) * kFrameWidth + c.screenX,
            source + static_cast<std::size_t>(c.firstRow + r) * static_cast<std::size_t>(sourceStride) + c.firstColumn,
            static_cast<std::size_t>(c.columns) * sizeof(Pixel16));
}

void copyRowTransparent(Pixel16* destination, const Pixel16* source, std::size_t count) {
    std::size_t i = 0;
#if defined(__SSE2__)
    // Eight pixels at a time: keep the destination where the source is 0.
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= count; i += 8) {
        // Unaligned loads and stores, because clipping can start a row at any pixel.
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(destination + i));
        // The mask is all ones where the source is 0: source 0, 5 over destination 7, 9 gives 7,
        // 5.
        const __m128i isZero = _mm_cmpeq_epi16(s, zero);
        const __m128i merged = _mm_or_si128(_mm_and_si128(isZero, d), _mm_andnot_si128(isZero, s));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), merged);
    }
#endif
    // Finishes what the groups of eight leave (5 pixels of 21), or does the whole row without
    // SSE2.
    for (; i < count; ++i)
        if (source[i] != 0) destination[i] = source[i];
}

void copyTransparent(Pixel16* screen, const Pixel16* source, int sourceStride, int left, int top, int width,
                     int height) {
    const ClippedBlock c = clipToScreen(left, top, width, height);
    for (int r = 0; r < c.rows; ++r)
        copyRowTransparent(
            screen + (c.screenY + r) * kFrameWidth + c.screenX,
            source + static_cast<std::size_t>(c.firstRow + r) * static_cast<std::size_t>(sourceStride) + c.firstColumn,
            static_cast<std::size_t>(c.columns));
}

namespace {

void fillRow(Pixel16* screen, long y, long x0, long x1, Pixel16 colour) {
    if (y < 0 || y >= kFrameHeight) return;
    x0 = std::max<long>(x0, 0);
    x1 = std::min<long>(x1, kFrameWidth);
    // A row wholly beside the screen has x0 >= x1 after clamping, a range std::fill must not get.
    if (x0 < x1) std::fill(screen + y * kFrameWidth + x0, screen + y * kFrameWidth + x1, colour);
}

void fillColumn(Pixel16* screen, long x, long y0, long y1, Pixel16 colour) {
    if (x < 0 || x >= kFrameWidth) return;
    y0 = std::max<long>(y0, 0);
    y1 = std::min<long>(y1, kFrameHeight);
    for (long y = y0; y < y1; ++y) screen[y * kFrameWidth + x] = colour;
}

}  // namespace

// Line ends are exclusive: a 32 x 32 box at (10, 10) gets rows 10 and 42 over columns 10 to 41,
// and columns 10 and 42 over rows 10 to 41.
void drawBoxOutline(Pixel16* screen, int16_t x, int16_t y, int16_t width, int16_t height, Pixel16 colour) {
    const long left = x, top = y;
    if (width > 0) {
        fillRow(screen, top, left, left + width, colour);
        fillRow(screen, top + height, left, left + width, colour);
    }
    if (height > 0) {
        fillColumn(screen, left, top, top + height, colour);
        fillColumn(screen, left + width, top, top + height, colour);
    }
}
