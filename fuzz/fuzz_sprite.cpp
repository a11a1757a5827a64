// A sprite reader on any bytes, built once for each form (FUZZ_FORM is Raw
// or Run); what it accepts must be consistent and must survive a round trip
// through the writer.
#include <cstdint>
#include <string>

#include "formats/limits.h"
#include "formats/sprite_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    SpriteImage sprite;
    std::string error;
    if (!decodeSprite(SpriteForm::FUZZ_FORM, data, size, PixelFormat::Rgb565, sprite, error)) return 0;
    const bool hasPixels = sprite.width > 0 && sprite.height > 0;
    const std::size_t expected = hasPixels ? std::size_t(sprite.width) * std::size_t(sprite.height) : 0;
    if (sprite.pixels.size() != expected || expected > kMaxSpritePixels) __builtin_trap();
    if (!hasPixels) return 0;
    const auto again =
        encodeSprite(SpriteForm::FUZZ_FORM, sprite.pixels.data(), sprite.width, sprite.height, PixelFormat::Rgb565);
    SpriteImage back;
    if (!decodeSprite(SpriteForm::FUZZ_FORM, again.data(), again.size(), PixelFormat::Rgb565, back, error) ||
        back.pixels != sprite.pixels)
        __builtin_trap();
    return 0;
}
