#pragma once
// The display's two 16-bit pixel layouts and the conversions between them,
// 24-bit picture colours and the pixel words stored in sprite files.
#include <cstdint>

enum class PixelFormat : uint8_t { Rgb555, Rgb565 };

// A pixel in memory or on screen, in the display's layout. 0 is black and
// stands for transparent.
using Pixel16 = uint16_t;
// A pixel word as stored in a sprite file: red always in bits 15-11.
using SpriteWord = uint16_t;

// Channel values 1 to 7 are lifted to 8 first, so that every colour except
// pure black keeps at least one bit and only black becomes 0.
constexpr uint8_t liftChannel(uint8_t v) { return (v >= 1 && v <= 7) ? 8 : v; }

// The top bits of each channel packed into the layout, as a display's own
// drawing would pack them: dark channels become 0.
constexpr Pixel16 packRgb(PixelFormat format, unsigned r, unsigned g, unsigned b) {
    if (format == PixelFormat::Rgb565) return static_cast<Pixel16>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    return static_cast<Pixel16>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

constexpr Pixel16 fromRgb888(PixelFormat format, uint8_t red, uint8_t green, uint8_t blue) {
    return packRgb(format, liftChannel(red), liftChannel(green), liftChannel(blue));
}

constexpr SpriteWord toSpriteWord(PixelFormat format, Pixel16 pixel) {
    return format == PixelFormat::Rgb565 ? pixel : static_cast<SpriteWord>(pixel << 1);
}

constexpr Pixel16 fromSpriteWord(PixelFormat format, SpriteWord word) {
    return format == PixelFormat::Rgb565 ? word : static_cast<Pixel16>(word >> 1);
}

const char* pixelFormatName(PixelFormat format);

// Lookup tables for converting whole rows fast: the pixel of (r, g, b) is
// red[r] | green[g] | blue[b].
struct Rgb888Tables {
    Pixel16 red[256];
    Pixel16 green[256];
    Pixel16 blue[256];
};
const Rgb888Tables& rgb888Tables(PixelFormat format);
