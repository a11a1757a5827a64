// sprite_blit.h at any place, into any framebuffer or band: never a pixel
// outside what it was given (the address sanitizer watches each buffer,
// made exactly its size) and no overflow (the undefined-behaviour
// sanitizer), for coordinates and sizes from the whole int range, on
// arrays made by carray and on descriptors of any kind: NULL, NULL words,
// a word count shorter than the array, any form, any words at all (flash
// that was written wrong), mirrored each way, the palette form too.
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "sprtool/carray_palette.h"
#include "sprtool/carray_words.h"
#define SPRITE_BLIT_PALETTE 1
#include "sprtool/embedded/sprite_blit.h"

namespace {

// The most pixels a framebuffer or band of the fuzzer takes.
constexpr long long kMaxPixels = 1 << 16;

struct Reader {
    const uint8_t* data;
    std::size_t size;
    uint16_t next() {
        if (size < 2) return 0;
        const uint16_t v = uint16_t(data[0] | (data[1] << 8));
        data += 2, size -= 2;
        return v;
    }
    // An int from anywhere in its range, near its ends more often than
    // chance would give: a small one, one near INT_MIN or INT_MAX, or any.
    int anyInt() {
        const uint16_t kind = next(), low = next();
        switch (kind % 4) {
            case 0: return int16_t(low) % 200;
            case 1: return INT_MIN + low % 256;
            case 2: return INT_MAX - low % 256;
            default: return int(uint32_t(low) | uint32_t(next()) << 16);
        }
    }
};

// A buffer of exactly width x rows pixels (none when either is not
// positive), so that any access outside it is caught. Sizes too large to
// take are brought into range, never past kMaxPixels.
struct Buffer {
    std::unique_ptr<uint16_t[]> pixels;
    Buffer(int& width, int& rows) {
        long long count = 0;
        if (width > 0 && rows > 0) {
            if (width > kMaxPixels) width = 1 + int(width % kMaxPixels);
            if ((long long)width * rows > kMaxPixels) rows = 1 + int(rows % (kMaxPixels / width));
            count = (long long)width * rows;
        }
        pixels.reset(new uint16_t[std::size_t(count)]());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Reader in{data, size};
    int fbWidth = in.anyInt(), fbHeight = in.anyInt();
    const int x = in.anyInt(), y = in.anyInt();
    const int bandTop = in.anyInt();
    int bandRows = in.anyInt();
    const uint16_t mode = in.next();
    sprite_image image{};
    std::vector<uint16_t> words;
    if (mode & 1) {  // a descriptor of any kind over any words
        image.width = in.next(), image.height = in.next();
        image.form = (mode & 2) ? SPRITE_RUN : SPRITE_RAW;
        if ((mode & 0x30) == 0x20) image.form = SPRITE_PALETTE;
        if ((mode & 0x30) == 0x30) image.form = uint8_t(mode >> 8);
        while (in.size >= 2) words.push_back(in.next());
    } else {  // a sprite of the pixels that follow, laid out by carray
        SpriteImage sprite;
        sprite.width = int16_t(1 + in.next() % 64), sprite.height = int16_t(1 + in.next() % 64);
        sprite.pixels.resize(std::size_t(sprite.width * sprite.height));
        for (auto& p : sprite.pixels) p = (in.next() & 3) == 0 ? 0 : in.next();
        const SpriteForm form = (mode & 2) ? SpriteForm::Run : SpriteForm::Raw;
        words = spriteArrayWords(sprite, form, (mode & 4) != 0);
        image.width = uint16_t(sprite.width), image.height = uint16_t(sprite.height);
        image.form = form == SpriteForm::Run ? SPRITE_RUN : SPRITE_RAW;
        if ((mode & 0x30) == 0x20) {  // the palette form
            words = spritePaletteWords(sprite, PixelFormat::Rgb565, (mode & 4) != 0, kRowIndexShift).words;
            image.form = SPRITE_PALETTE;
        }
    }
    image.words = words.data();
    image.word_count = uint32_t(words.size());
    if (mode & 8) image.word_count = words.empty() ? 0 : uint32_t(mode % words.size());  // shorter than the array
    if ((mode & 0xC0) == 0x40) image.words = nullptr;                                    // NULL words
    const sprite_image* sprite = (mode & 0xC0) == 0x80 ? nullptr : &image;               // NULL sprite

    // The band is made after the framebuffer, in the width the framebuffer
    // left (a framebuffer of no pixels draws nothing at any width).
    Buffer fb(fbWidth, fbHeight);
    Buffer band(fbWidth, bandRows);
    // Mirrored as the mode's top bits say, and now and then of another
    // layout than the framebuffer's (skipped).
    const int flip = (mode >> 12) & 3;
    if ((mode & 0x0C00) == 0x0C00) image.flags = uint8_t((mode >> 14) & 3);
    sprite_blit(fb.pixels.get(), fbWidth, fbHeight, sprite, x, y);
    sprite_blit_band(band.pixels.get(), fbWidth, bandTop, bandRows, sprite, x, y);
    sprite_blit_flip(fb.pixels.get(), fbWidth, fbHeight, sprite, x, y, flip);
    sprite_blit_band_flip(band.pixels.get(), fbWidth, bandTop, bandRows, sprite, x, y, flip);
    return 0;
}
