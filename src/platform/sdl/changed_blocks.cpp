#include "platform/sdl/changed_blocks.h"

#include <cstring>

#include "formats/limits.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::sdl {
namespace {

constexpr int kWidth = kFrameWidth, kHeight = kFrameHeight;
constexpr int kColumns = kWidth / kChangeBlock, kRows = kHeight / kChangeBlock;

// Whether the kChangeBlock pixels of one block row differ.
bool segmentDiffers(const uint16_t* a, const uint16_t* b) {
#if defined(__SSE2__)
    __m128i same = _mm_set1_epi8(-1);
    for (int i = 0; i < kChangeBlock; i += 8)
        same = _mm_and_si128(same, _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i))));
    return _mm_movemask_epi8(same) != 0xFFFF;
#else
    return std::memcmp(a, b, kChangeBlock * sizeof(uint16_t)) != 0;
#endif
}

}  // namespace

void findChangedBlocks(const uint16_t* frame, const uint16_t* shown, std::vector<FrameRect>& changed) {
    const std::size_t first = changed.size();
    long area = 0;
    for (int blockRow = 0; blockRow < kRows; ++blockRow) {
        bool differs[kColumns] = {};
        int found = 0;
        for (int y = blockRow * kChangeBlock; y < (blockRow + 1) * kChangeBlock && found < kColumns; ++y) {
            // Most rows are unchanged; one comparison of the whole row tells.
            if (std::memcmp(frame + y * kWidth, shown + y * kWidth, kWidth * sizeof(uint16_t)) == 0) continue;
            for (int column = 0; column < kColumns; ++column) {
                if (differs[column]) continue;
                const int offset = y * kWidth + column * kChangeBlock;
                if (segmentDiffers(frame + offset, shown + offset)) differs[column] = true, ++found;
            }
        }
        for (int column = 0; column < kColumns;) {
            if (!differs[column]) {
                ++column;
                continue;
            }
            const int start = column;
            while (column < kColumns && differs[column]) ++column;
            changed.push_back(FrameRect{start * kChangeBlock, blockRow * kChangeBlock, column * kChangeBlock,
                                        (blockRow + 1) * kChangeBlock});
            area += long{column - start} * kChangeBlock * kChangeBlock;
        }
    }
    // A frame that mostly changed (a picture scrolling) goes as one update:
    // the X server takes that for less than thirty rows of blocks, which
    // measured a tenth dearer than the whole frame (bench/pacing.sh).
    if (area * 2 > long{kWidth} * kHeight) {
        changed.resize(first);
        changed.push_back(FrameRect{0, 0, kWidth, kHeight});
    }
}

}  // namespace platform::sdl
