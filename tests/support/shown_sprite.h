#pragma once
// What a framebuffer must hold after a sprite file is drawn into it: the
// pixels `sprtool topng` shows of that file where they are opaque, the
// background everywhere else.
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "formats/pixel_format.h"
#include "sprtool/image_files.h"
#include "sprtool/sprite_pixels.h"
#include "tool_run.h"

// A sprite a test draws: its name and pixels, row by row, 0 transparent.
struct SpriteCase {
    std::string name;
    int width, height;
    std::vector<Pixel16> pixels;
};

// w x h pixels of any colour, each transparent by a chance of one in
// `transparentOneIn`.
inline std::vector<Pixel16> noisePixels(std::mt19937& random, int w, int h, unsigned transparentOneIn) {
    std::vector<Pixel16> p(std::size_t(w * h));
    for (auto& v : p) v = random() % transparentOneIn == 0 ? 0 : Pixel16(1 + random() % 0xFFFE);
    return p;
}

// Rows of bars of one colour each, 15 to 20 pixels long and more (the run
// form codes runs of 16 or more as fills), with gaps and odd pixels between.
inline std::vector<Pixel16> barPixels(int w, int h) {
    std::vector<Pixel16> p;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int at = (x + 3 * y) % 24;  // 0 .. 14 + y a bar, then a pixel of its own, then a gap
            p.push_back(at < 15 + y ? Pixel16(0x1111 * (1 + y)) : at == 15 + y ? Pixel16(0xF00F) : 0);
        }
    return p;
}

// The pixels with at most 200 colours, 0 kept: what a palette of the
// palette form holds whole.
inline std::vector<Pixel16> fewColours(const std::vector<Pixel16>& pixels) {
    std::vector<Pixel16> p;
    for (const Pixel16 v : pixels) p.push_back(v == 0 ? 0 : Pixel16(0x0101 * (1 + v % 200)));
    return p;
}

struct ShownSprite {
    image_files::RgbaImage png;  // no pixels when topng found none to show
    PixelFormat format = PixelFormat::Rgb565;
};

// topng's picture of the sprite file, or "" and the reason it failed.
inline std::string showSprite(const std::string& file, PixelFormat format, ShownSprite& shown) {
    shown = ShownSprite{};
    shown.format = format;
    std::vector<std::string> args = {"topng", file, file + ".png"};
    if (format == PixelFormat::Rgb555) args.push_back("--555");
    if (sprtool(args).code != 0) return "";  // a sprite of no pixels: nothing to show
    std::string error;
    return image_files::readImage(file + ".png", 1u << 22, shown.png, error) ? "" : error;
}

// The first pixel of the framebuffer (little-endian words, byte-swapped
// when `swapped`) that is not what `shown` drawn at (x, y) over
// `background` holds, mirrored across (flip & 1) and down (flip & 2) as
// sprite_blit_flip's flags say, as "pixel X,Y: ..."; "" when every pixel is.
inline std::string frameMismatch(const uint8_t* frame, int fbWidth, int fbHeight, const ShownSprite& shown, int x,
                                 int y, bool swapped, uint16_t background, int flip = 0) {
    const image_files::RgbaImage& png = shown.png;
    for (int fy = 0; fy < fbHeight; ++fy)
        for (int fx = 0; fx < fbWidth; ++fx) {
            const std::size_t i = std::size_t(fy * fbWidth + fx) * 2;
            uint16_t word = uint16_t(frame[i] | (frame[i + 1] << 8));
            if (swapped) word = uint16_t((word >> 8) | (word << 8));
            int sx = fx - x, sy = fy - y;
            const bool inside = sx >= 0 && sy >= 0 && sx < png.width && sy < png.height;
            if (flip & 1) sx = png.width - 1 - sx;
            if (flip & 2) sy = png.height - 1 - sy;
            const uint8_t* p = inside ? &png.rgba[std::size_t(sy * png.width + sx) * 4] : nullptr;
            const std::string at = "pixel " + std::to_string(fx) + "," + std::to_string(fy) + ": ";
            if (p == nullptr || p[3] == 0) {
                if (word != background) return at + "the background was drawn over (" + std::to_string(word) + ")";
                continue;
            }
            uint8_t r, g, b;
            expandPixel(shown.format, word, r, g, b);
            if (r != p[0] || g != p[1] || b != p[2])
                return at + "rgb " + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) +
                       ", topng shows " + std::to_string(p[0]) + "," + std::to_string(p[1]) + "," +
                       std::to_string(p[2]);
        }
    return "";
}
