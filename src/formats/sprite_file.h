#pragma once
// Sprite files: a rectangle of 16-bit pixels in raw form (a header and every
// pixel) or run form (a flag byte, a header and each row as runs, where a run
// of zero pixels costs two words).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/pixel_format.h"

enum class SpriteForm : uint8_t { Raw, Run };

const char* spriteFormName(SpriteForm form);

// A decoded sprite. With a width or height of 0 or less it has no pixels,
// but keeps the header's numbers.
struct SpriteImage {
    int16_t width = 0;
    int16_t height = 0;
    std::vector<Pixel16> pixels;
};

// Encodes width x height pixels (row-major, no gap) in the given form.
std::vector<uint8_t> encodeSprite(SpriteForm form, const Pixel16* pixels, int16_t width, int16_t height,
                                  PixelFormat format);

// Decodes a whole sprite file held in memory. On failure returns false with
// the reason in `error` and leaves `out` untouched. `bytesUsed`, if given,
// learns how many bytes from the start the sprite took; the rest of the file
// is not part of it.
bool decodeSprite(SpriteForm form, const uint8_t* data, std::size_t size, PixelFormat format, SpriteImage& out,
                  std::string& error, std::size_t* bytesUsed = nullptr);
