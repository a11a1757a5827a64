/*
 * Undoes a scanline's PNG filter in place by adding back, modulo 256, what the filter predicted
 * from neighbouring bytes. Those neighbours must already be reversed, so scanlines go from top to
 * bottom and each one from left to right. unfilterScanline handles the filters that do not look
 * left first, then tries the SSE2 loops for pixels of 3 or 4 bytes, and leaves the rest to the
 * plain byte loops. Both routes give the same bytes.
 */
#include "sprtool_codecs/png_unfilter.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The estimate is a + b - c, and its distances to a, b and c are written out with the common terms
// cancelled. With a = 10, b = 20, c = 12 they are 8, 2 and 6, so b is taken. Ties must go to a,
// then b, then c, or the result differs from what the encoder predicted.
uint8_t paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// The first pixel has nothing to its left and stays as it is. Sums wrap: 200 + 100 gives 44.
void unfilterSub(uint8_t* line, std::size_t bytes, std::size_t stride) {
    for (std::size_t i = stride; i < bytes; ++i) line[i] = static_cast<uint8_t>(line[i] + line[i - stride]);
}

void unfilterUp(uint8_t* line, const uint8_t* above, std::size_t bytes) {
    std::size_t i = 0;
#if defined(__SSE2__)
    // No byte here depends on another of the same line, so 16 can be added at once; the loop below
    // takes the remaining ones.
    for (; i + 16 <= bytes; i += 16) {
        const __m128i sum = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i)),
                                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + i)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line + i), sum);
    }
#endif
    for (; i < bytes; ++i) line[i] = static_cast<uint8_t>(line[i] + above[i]);
}

void unfilterAverage(uint8_t* line, const uint8_t* above, std::size_t bytes, std::size_t stride) {
    // The first pixel's left neighbour counts as 0, which leaves half of the byte above. The sums
    // are made as int, so 255 + 254 halves to 254 with no carry lost.
    for (std::size_t i = 0; i < stride && i < bytes; ++i) line[i] = static_cast<uint8_t>(line[i] + (above[i] >> 1));
    for (std::size_t i = stride; i < bytes; ++i)
        line[i] = static_cast<uint8_t>(line[i] + ((line[i - stride] + above[i]) >> 1));
}

void unfilterPaeth(uint8_t* line, const uint8_t* above, std::size_t bytes, std::size_t stride) {
    // With a and c both 0 the prediction always comes out as b, so the first pixel is reversed as
    // filter 2 would do it.
    for (std::size_t i = 0; i < stride && i < bytes; ++i) line[i] = static_cast<uint8_t>(line[i] + above[i]);
    for (std::size_t i = stride; i < bytes; ++i)
        line[i] = static_cast<uint8_t>(line[i] + paeth(line[i - stride], above[i], above[i - stride]));
}

#if defined(__SSE2__)

// Pixels of 3 or 4 bytes, one at a time in the low lanes of a register: the
// filters that depend on the pixel before run as fast as that chain allows.
// A pixel is loaded as 4 bytes (the buffers have slack after their end)
// and stored as `Stride`.
template <std::size_t Stride>
__m128i loadPixel(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(static_cast<int>(v));
}

// Writes no more than the pixel itself: at a stride of 3 the fourth byte belongs to the next
// pixel, which is still filtered and must not change yet.
template <std::size_t Stride>
void storePixel(uint8_t* p, __m128i v) {
    const auto bits = static_cast<uint32_t>(_mm_cvtsi128_si32(v));
    std::memcpy(p, &bits, Stride);
}

template <std::size_t Stride>
void unfilterSubPixels(uint8_t* line, std::size_t bytes) {
    // Zero stands for the missing left neighbour, so the first pixel needs no case of its own. At
    // a stride of 3 the fourth lane holds leftovers, but bytewise sums never carry them into the
    // other three.
    __m128i a = _mm_setzero_si128();
    for (std::size_t i = 0; i + Stride <= bytes; i += Stride) {
        a = _mm_add_epi8(loadPixel<Stride>(line + i), a);
        storePixel<Stride>(line + i, a);
    }
}

template <std::size_t Stride>
void unfilterAveragePixels(uint8_t* line, const uint8_t* above, std::size_t bytes) {
    // Takes back the rounding where a and b differ in their lowest bit: for 3 and 4 the rounded
    // mean is 4, less 1 is 3.
    const __m128i one = _mm_set1_epi8(1);
    __m128i a = _mm_setzero_si128();
    for (std::size_t i = 0; i + Stride <= bytes; i += Stride) {
        const __m128i b = loadPixel<Stride>(above + i);
        // (a + b) >> 1 without a carry out of the byte: _mm_avg_epu8 rounds up.
        const __m128i mean = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
        a = _mm_add_epi8(loadPixel<Stride>(line + i), mean);
        storePixel<Stride>(line + i, a);
    }
}

// SSE2 has no absolute value for 16-bit lanes, so the larger of v and -v is taken.
__m128i absolute16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

// Each lane of the mask must be all ones or all zeros, as the comparisons give it.
__m128i choose(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

template <std::size_t Stride>
void unfilterPaethPixels(uint8_t* line, const uint8_t* above, std::size_t bytes) {
    const __m128i zero = _mm_setzero_si128();
    // Bytes are widened because the differences run from -510 to 510. Both start at zero, for the
    // pixels left of the line's start.
    __m128i a = zero, c = zero;  // 16-bit lanes
    for (std::size_t i = 0; i + Stride <= bytes; i += Stride) {
        const __m128i b = _mm_unpacklo_epi8(loadPixel<Stride>(above + i), zero);
        const __m128i towardB = _mm_sub_epi16(b, c), towardA = _mm_sub_epi16(a, c);
        const __m128i pa = absolute16(towardB), pb = absolute16(towardA);
        // (b - c) + (a - c) is a + b - 2c, the same distance paeth computes for c.
        const __m128i pc = absolute16(_mm_add_epi16(towardB, towardA));
        const __m128i least = _mm_min_epi16(_mm_min_epi16(pa, pb), pc);
        // a where pa is least, else b where pb is, else c.
        const __m128i predicted = choose(_mm_cmpeq_epi16(least, pa), a, choose(_mm_cmpeq_epi16(least, pb), b, c));
        // The prediction is one of a, b or c and so within 0 to 255; packing it back to bytes
        // clips nothing.
        const __m128i x = _mm_add_epi8(loadPixel<Stride>(line + i), _mm_packus_epi16(predicted, zero));
        storePixel<Stride>(line + i, x);
        // The reversed pixel, not the filtered one, is the next pixel's left neighbour, and this b
        // is its upper left one.
        a = _mm_unpacklo_epi8(x, zero);
        c = b;
    }
}

template <std::size_t Stride>
bool unfilterPixels(int filter, uint8_t* line, const uint8_t* above, std::size_t bytes) {
    switch (filter) {
        case 1: unfilterSubPixels<Stride>(line, bytes); return true;
        case 3: unfilterAveragePixels<Stride>(line, above, bytes); return true;
        case 4: unfilterPaethPixels<Stride>(line, above, bytes); return true;
        // Tells the caller that nothing was touched, so an unknown filter goes on to the last
        // switch and is refused there.
        default: return false;
    }
}

#endif

}  // namespace

bool unfilterScanline(int filter, uint8_t* line, const uint8_t* above, std::size_t bytes, std::size_t stride) {
    switch (filter) {
        case 0: return true;
        case 2: unfilterUp(line, above, bytes); return true;
        default: break;
    }
#if defined(__SSE2__)
    // Other strides, such as 1, 2, 6 and 8, go past both lines to the byte loops, as does
    // everything in a build without SSE2.
    if (stride == 4 && unfilterPixels<4>(filter, line, above, bytes)) return true;
    if (stride == 3 && unfilterPixels<3>(filter, line, above, bytes)) return true;
#endif
    switch (filter) {
        case 1: unfilterSub(line, bytes, stride); return true;
        case 3: unfilterAverage(line, above, bytes, stride); return true;
        case 4: unfilterPaeth(line, above, bytes, stride); return true;
        default: return false;
    }
}
