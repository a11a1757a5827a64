#pragma once
// The palette form of `sprtool carray`: 8-bit (or 4-bit) indices into a
// palette of the sprite's own colours, coded in runs of bytes as sprite_blit.h reads them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/pixel_format.h"
#include "formats/sprite_file.h"

// The most colours a palette holds (index 0 is transparent), and the most
// for which its indices take 4 bits.
constexpr std::size_t kMaxPaletteColours = 255;
constexpr std::size_t kMaxNibbleColours = 15;
// Runs of this many pixels of one index or more are coded as fills.
constexpr int kPaletteFillRun = 3;

struct PaletteWords {
    std::vector<uint16_t> words;
    std::size_t colours = 0;  // in the palette
    std::size_t changed = 0;  // pixels given another colour: the sprite had more than the palette holds
};

// The words: the row index's shift (as the run form's, with 0x100 for
// indices of 4 bits: where the palette has 15 colours or fewer), the palette's size,
// its colours (byte-swapped with `swap`), the row index (each entry the
// offset in bytes of its row's first run, as two words, the low one
// first), then the runs as bytes, two a word, the low one first: 0 and n
// for n transparent pixels (n <= 255), h and h indices (1 <= h <= 127; of
// 4 bits, two a byte, the low one first),
// 0x80 | n and one index for n pixels of it (n <= 127). With more colours
// than the palette holds, it keeps the most used (the lower colour first
// among as many) and each other colour becomes the nearest of them in
// 8-bit RGB (the first such in the palette).
PaletteWords spritePaletteWords(const SpriteImage& sprite, PixelFormat format, bool swap, unsigned rowIndexShift);
