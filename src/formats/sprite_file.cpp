#include "formats/sprite_file.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "formats/byte_order.h"
#include "formats/limits.h"

const char* spriteFormName(SpriteForm form) { return form == SpriteForm::Run ? "run" : "raw"; }

namespace {

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

void readWords(const uint8_t* p, Pixel16* out, std::size_t count, PixelFormat format) {
    if (count == 0) return;
    if (format == PixelFormat::Rgb565 && kLittleEndian) {
        std::memcpy(out, p, count * 2);
        return;
    }
    for (std::size_t i = 0; i < count; ++i, p += 2) out[i] = fromSpriteWord(format, readU16(p));
}

std::size_t pixelCount(int16_t width, int16_t height) {
    if (width <= 0 || height <= 0) return 0;
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

// Where the run that starts at x ends: the first pixel from x on that is
// (zeros == false) or is not (zeros == true) zero, or the row's end.
int runEnd(const Pixel16* row, int x, int width, bool zeros) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; x + 8 <= width; x += 8) {
        const int mask =
            _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), zero));
        const int stop = zeros ? ~mask & 0xFFFF : mask;  // two mask bits a pixel
        if (stop != 0) return x + __builtin_ctz(static_cast<unsigned>(stop)) / 2;
    }
#endif
    while (x < width && (row[x] == 0) == zeros) ++x;
    return x;
}

// Most runs of a busy sprite are short. Where the words are the pixels
// themselves, a run of up to kShortRun pixels is copied as one fixed block
// of 16 bytes instead of through memcpy's dispatch on the size; this needs
// kShortRun pixels left in the row and 16 bytes in the other buffer. What
// the block copies past the run's end is rewritten by the runs after it.
constexpr int kShortRun = 8;
constexpr std::size_t kBlockBytes = 16;

void copyBlock(void* to, const void* from) { std::memcpy(to, from, kBlockBytes); }

bool wordsArePixels(PixelFormat format) { return format == PixelFormat::Rgb565 && kLittleEndian; }

uint8_t* putWords(uint8_t* p, const Pixel16* pixels, std::size_t count, PixelFormat format) {
    if (count == 0) return p;
    if (format == PixelFormat::Rgb565 && kLittleEndian) {
        std::memcpy(p, pixels, count * 2);
        return p + 2 * count;
    }
    for (std::size_t i = 0; i < count; ++i) p = putU16(p, toSpriteWord(format, pixels[i]));
    return p;
}

std::vector<uint8_t> encodeRaw(const Pixel16* pixels, int16_t width, int16_t height, PixelFormat format) {
    const std::size_t count = pixelCount(width, height);
    std::vector<uint8_t> out(4 + 2 * count);
    uint8_t* p = putU16(out.data(), static_cast<uint16_t>(width));
    p = putU16(p, static_cast<uint16_t>(height));
    putWords(p, pixels, count, format);
    return out;
}

// Each row is coded on its own: zero runs (0, count) and pixel runs
// (count, words) alternate, each as long as the row allows.
std::vector<uint8_t> encodeRun(const Pixel16* pixels, int16_t width, int16_t height, PixelFormat format) {
    const std::size_t count = pixelCount(width, height);
    // The worst case, zeros and pixels alternating, costs 4 bytes a pixel;
    // a block copy may reach kBlockBytes past the last run.
    std::vector<uint8_t> out(5 + 4 * count + kBlockBytes);
    const bool blocks = wordsArePixels(format);
    uint8_t* p = out.data();
    *p++ = 1;
    p = putU16(p, static_cast<uint16_t>(width));
    p = putU16(p, static_cast<uint16_t>(height));
    if (count > 0) {
        for (int y = 0; y < height; ++y) {
            const Pixel16* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
            int x = 0;
            while (x < width) {
                const bool zeros = row[x] == 0;
                const int end = runEnd(row, x + 1, width, zeros);
                if (zeros) {
                    p = putU16(p, 0);
                    p = putU16(p, static_cast<unsigned>(end - x));
                } else {
                    const int n = end - x;
                    p = putU16(p, static_cast<unsigned>(n));
                    if (blocks && n <= kShortRun && x + kShortRun <= width) {
                        copyBlock(p, row + x);
                        p += 2 * n;
                    } else {
                        p = putWords(p, row + x, static_cast<std::size_t>(n), format);
                    }
                }
                x = end;
            }
        }
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
    return out;
}

bool checkPixelBound(int16_t width, int16_t height, std::string& error) {
    const std::size_t count = pixelCount(width, height);
    if (count <= kMaxSpritePixels) return true;
    error = "sprite size " + std::to_string(width) + " x " + std::to_string(height) + " is " + std::to_string(count) +
            " pixels, more than the " + std::to_string(kMaxSpritePixels) + " a sprite may have";
    return false;
}

bool decodeRaw(const uint8_t* data, std::size_t size, PixelFormat format, SpriteImage& out, std::string& error,
               std::size_t& used) {
    if (size < 4) {
        error = "file is " + std::to_string(size) + " bytes, shorter than the 4-byte raw header";
        return false;
    }
    SpriteImage sprite;
    sprite.width = static_cast<int16_t>(readU16(data));
    sprite.height = static_cast<int16_t>(readU16(data + 2));
    if (!checkPixelBound(sprite.width, sprite.height, error)) return false;
    const std::size_t count = pixelCount(sprite.width, sprite.height);
    if (size - 4 < 2 * count) {
        error = "file is " + std::to_string(size) + " bytes, a " + std::to_string(sprite.width) + " x " +
                std::to_string(sprite.height) + " sprite in raw form needs " + std::to_string(4 + 2 * count);
        return false;
    }
    sprite.pixels.resize(count);
    readWords(data + 4, sprite.pixels.data(), count, format);
    used = 4 + 2 * count;
    out = std::move(sprite);
    return true;
}

bool decodeRun(const uint8_t* data, std::size_t size, PixelFormat format, SpriteImage& out, std::string& error,
               std::size_t& used) {
    if (size < 5) {
        error = "file is " + std::to_string(size) + " bytes, shorter than the 5-byte run header";
        return false;
    }
    if (data[0] != 1) {
        error = "form flag is " + std::to_string(data[0]) + ", not 1: not a run-form sprite";
        return false;
    }
    SpriteImage sprite;
    sprite.width = static_cast<int16_t>(readU16(data + 1));
    sprite.height = static_cast<int16_t>(readU16(data + 3));
    if (!checkPixelBound(sprite.width, sprite.height, error)) return false;
    const std::size_t count = pixelCount(sprite.width, sprite.height);
    if (count == 0) {
        used = 5;
        out = std::move(sprite);
        return true;
    }
    // Every row takes at least one run of four bytes.
    if ((size - 5) / 4 < static_cast<std::size_t>(sprite.height)) {
        error = "file is " + std::to_string(size) + " bytes, too short for " + std::to_string(sprite.height) +
                " rows of runs";
        return false;
    }
    sprite.pixels.resize(count);
    const uint8_t* p = data + 5;
    const uint8_t* end = data + size;
    const int width = sprite.width;
    const bool blocks = wordsArePixels(format);
    for (int y = 0; y < sprite.height; ++y) {
        Pixel16* row = sprite.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        int x = 0;
        while (x < width) {
            if (end - p < 2) {
                error = "file ends in row " + std::to_string(y) + " of " + std::to_string(sprite.height) +
                        " at column " + std::to_string(x);
                return false;
            }
            const unsigned head = readU16(p);
            p += 2;
            if (head == 0) {
                if (end - p < 2) {
                    error = "file ends inside a zero run in row " + std::to_string(y);
                    return false;
                }
                const unsigned n = readU16(p);
                p += 2;
                // The pixels are zero from the start; only the block copy of
                // a run before this one can have written into it, and no
                // further than its first kShortRun - 1 pixels.
                const int stored = std::min(static_cast<int>(n), width - x);
                if (n <= kShortRun && x + kShortRun <= width)
                    std::memset(row + x, 0, kBlockBytes);
                else
                    std::fill(row + x, row + x + std::min(stored, kShortRun), Pixel16{0});
                x += static_cast<int>(n);
            } else {
                if (static_cast<std::size_t>(end - p) < 2u * head) {
                    error = "file ends inside a run of " + std::to_string(head) + " pixels in row " + std::to_string(y);
                    return false;
                }
                // A run past the row's end is read whole; only what fits is kept.
                const int stored = std::min(static_cast<int>(head), width - x);
                if (blocks && head <= kShortRun && x + kShortRun <= width &&
                    end - p >= static_cast<std::ptrdiff_t>(kBlockBytes))
                    copyBlock(row + x, p);
                else if (stored > 0)
                    readWords(p, row + x, static_cast<std::size_t>(stored), format);
                p += 2u * head;
                x += static_cast<int>(head);
            }
        }
    }
    used = static_cast<std::size_t>(p - data);
    out = std::move(sprite);
    return true;
}

}  // namespace

std::vector<uint8_t> encodeSprite(SpriteForm form, const Pixel16* pixels, int16_t width, int16_t height,
                                  PixelFormat format) {
    return form == SpriteForm::Run ? encodeRun(pixels, width, height, format)
                                   : encodeRaw(pixels, width, height, format);
}

bool decodeSprite(SpriteForm form, const uint8_t* data, std::size_t size, PixelFormat format, SpriteImage& out,
                  std::string& error, std::size_t* bytesUsed) {
    std::size_t used = 0;
    const bool ok = form == SpriteForm::Run ? decodeRun(data, size, format, out, error, used)
                                            : decodeRaw(data, size, format, out, error, used);
    if (ok && bytesUsed != nullptr) *bytesUsed = used;
    return ok;
}
