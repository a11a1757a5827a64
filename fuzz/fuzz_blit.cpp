// sprite_blit.h at any place, into any framebuffer or band: never a pixel
// outside what it was given (the address sanitizer watches each buffer,
// made exactly its size), on arrays made by carray and on arrays of any
// words at all (flash that was written wrong).
#include <cstdint>
#include <cstring>
#include <vector>

#include "sprtool/carray_words.h"
#include "sprtool/embedded/sprite_blit.h"

namespace {

struct Reader {
    const uint8_t* data;
    std::size_t size;
    uint16_t next() {
        if (size < 2) return 0;
        const uint16_t v = uint16_t(data[0] | (data[1] << 8));
        data += 2, size -= 2;
        return v;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Reader in{data, size};
    const int fbWidth = 1 + in.next() % 80, fbHeight = 1 + in.next() % 80;
    const int x = int16_t(in.next()) % 200, y = int16_t(in.next()) % 200;
    const int bandTop = in.next() % 90, bandRows = 1 + in.next() % 20;
    const uint16_t mode = in.next();
    sprite_image image{};
    std::vector<uint16_t> words;
    if (mode & 1) {  // any words at all
        image.width = uint16_t(in.next() % 300), image.height = uint16_t(in.next() % 300);
        image.form = (mode & 2) ? SPRITE_RUN : SPRITE_RAW;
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
    }
    image.words = words.data();
    image.word_count = uint32_t(words.size());
    std::vector<uint16_t> fb(std::size_t(fbWidth * fbHeight));
    sprite_blit(fb.data(), fbWidth, fbHeight, &image, x, y);
    std::vector<uint16_t> band(std::size_t(fbWidth * bandRows));
    sprite_blit_band(band.data(), fbWidth, bandTop, bandRows, &image, x, y);
    return 0;
}
