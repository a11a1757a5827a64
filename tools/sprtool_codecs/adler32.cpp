#include "sprtool_codecs/adler32.h"

#include <zlib.h>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define SPRTOOL_ADLER_AVX2 1
#endif

namespace {

constexpr uint32_t kModulus = 65521;

#if SPRTOOL_ADLER_AVX2

// For bytes b[0..n) after sums s1 and s2:
//   s1 += sum of b[i],  s2 += n * s1 + sum of (n - i) * b[i].
// Taken 32 bytes a block: block k of K adds 32 * (K - k - 1) times its sum
// and (32 - j) times its byte j. The lanes stay within 32 bits for blocks
// of up to kBlocks; the sums are taken modulo after each run of them.
constexpr std::size_t kBlocks = 172;

__attribute__((target("avx2"))) uint32_t adlerAvx2(uint32_t adler, const uint8_t* data, std::size_t size) {
    uint64_t s1 = adler & 0xFFFF, s2 = adler >> 16;
    const __m256i weights = _mm256_set_epi8(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                            22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32);
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i zero = _mm256_setzero_si256();
    while (size >= 32) {
        const std::size_t blocks = size / 32 < kBlocks ? size / 32 : kBlocks;
        __m256i sums = zero;      // of the blocks so far, four 64-bit lanes
        __m256i earlier = zero;   // of `sums` before each block
        __m256i weighted = zero;  // (32 - j) * b[j], eight 32-bit lanes
        for (std::size_t k = 0; k < blocks; ++k) {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + 32 * k));
            earlier = _mm256_add_epi32(earlier, sums);
            sums = _mm256_add_epi32(sums, _mm256_sad_epu8(bytes, zero));
            weighted = _mm256_add_epi32(weighted, _mm256_madd_epi16(_mm256_maddubs_epi16(bytes, weights), ones));
        }
        alignas(32) uint32_t lanes[3][8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[0]), sums);
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[1]), earlier);
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[2]), weighted);
        uint64_t sum = 0, before = 0, weight = 0;
        for (int i = 0; i < 8; ++i) sum += lanes[0][i], before += lanes[1][i], weight += lanes[2][i];
        s2 += 32 * blocks * s1 + 32 * before + weight;
        s1 += sum;
        s1 %= kModulus;
        s2 %= kModulus;
        data += 32 * blocks;
        size -= 32 * blocks;
    }
    for (std::size_t i = 0; i < size; ++i) {
        s1 += data[i];
        s2 += s1;
    }
    return static_cast<uint32_t>((s2 % kModulus) << 16 | (s1 % kModulus));
}

#endif

}  // namespace

uint32_t updateAdler32(uint32_t adler, const uint8_t* data, std::size_t size) {
#if SPRTOOL_ADLER_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return adlerAvx2(adler, data, size);
#endif
    // zlib takes its length as a 32-bit count.
    while (size > 0) {
        const std::size_t piece = size < (std::size_t{1} << 30) ? size : std::size_t{1} << 30;
        adler = static_cast<uint32_t>(adler32(adler, data, static_cast<uInt>(piece)));
        data += piece;
        size -= piece;
    }
    return adler;
}
