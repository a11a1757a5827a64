/*
 * Fills interleaved three-byte pixel buffers with test pictures computed from coordinates and, in
 * three of the four, a random generator seeded by the caller. The object picture is built from
 * small shape routines that work out a shade for each pixel and pass it to one clipping writer.
 * The other pictures compute their bytes directly. Each call makes its own buffer and generator,
 * so calls share no state.
 */
#include "demo/demo_pictures.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {

struct Colour {
    double r, g, b;
};

// Clips to the picture, so the shapes can run past an edge without checks of their own.
void put(RgbPicture& p, int x, int y, Colour c, double shade) {
    if (x < 0 || y < 0 || x >= p.width || y >= p.height) return;
    // The floor of 1 keeps a drawn channel from becoming 0, the background's value; both limits
    // keep the cast within a byte.
    auto channel = [shade](double v) { return static_cast<uint8_t>(std::clamp(v * shade, 1.0, 255.0)); };
    uint8_t* px =
        &p.rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) * 3];
    px[0] = channel(c.r);
    px[1] = channel(c.g);
    px[2] = channel(c.b);
}

// A ball lit from the top left.
void ball(RgbPicture& p, int cx, int cy, int radius, Colour c) {
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x) {
            const double dx = x - cx, dy = y - cy;
            const double d2 = (dx * dx + dy * dy) / (radius * radius);
            if (d2 > 1.0) continue;
            // Distance from a light point a third of the radius up and left of the centre. The
            // centre itself lies 0.47 away and gets shade 0.72; the far rim at the lower right
            // lies 1.47 away and would go below zero without the 0.25 floor.
            const double lx = (x - (cx - radius / 3.0)) / radius, ly = (y - (cy - radius / 3.0)) / radius;
            put(p, x, y, c, std::clamp(1.1 - 0.8 * std::sqrt(lx * lx + ly * ly), 0.25, 1.0));
        }
}

// A bar with a vertical gradient.
void bar(RgbPicture& p, int x0, int y0, int w, int h, Colour c) {
    // Shade runs from 0.35 in the top row to 1.0 in the bottom one; the divisor is held at 1 for a
    // bar one row high.
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) put(p, x, y, c, 0.35 + 0.65 * (y - y0) / std::max(1, h - 1));
}

// A ring: a hole in the middle shows the black (transparent) background.
void ring(RgbPicture& p, int cx, int cy, int outer, int inner, Colour c) {
    for (int y = cy - outer; y <= cy + outer; ++y)
        for (int x = cx - outer; x <= cx + outer; ++x) {
            const double d = std::hypot(x - cx, y - cy);
            if (d > outer || d < inner) continue;
            // The angle runs from about -pi/2 to pi/2 across the band, so shade is 0.5 at both
            // edges and 1.0 midway. Needs outer greater than inner.
            put(p, x, y, c, 0.5 + 0.5 * std::cos((d - inner) / (outer - inner) * 3.14159 - 1.57));
        }
}

void diamond(RgbPicture& p, int cx, int cy, int size, Colour c) {
    for (int y = -size; y <= size; ++y)
        for (int x = -size; x <= size; ++x) {
            const int d = std::abs(x) + std::abs(y);
            if (d <= size) put(p, cx + x, cy + y, c, 1.0 - 0.6 * d / size);
        }
}

}  // namespace

RgbPicture makeObjectsPicture(int width, int height, unsigned seed) {
    RgbPicture p{width, height,
                 std::vector<uint8_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0)};
    std::mt19937 random(seed);
    const Colour palette[] = {{255, 80, 60},   {80, 200, 255}, {255, 220, 70}, {120, 255, 120},
                              {230, 120, 255}, {255, 160, 40}, {240, 240, 240}};
    // One object per cell of a grid, a little off its centre, so that the
    // objects stand apart on black and can be cut one by one.
    const int cell = std::max(24, std::min(width, height) / 3);
    const int columns = std::max(1, width / cell), rows = std::max(1, height / cell);
    // Reach plus jitter is at most 4/10 of a cell, under half, so neighbours cannot touch: 640 x
    // 480 gives cells of 160, size 48 and jitter 16, and 64 is less than 80.
    const int size = cell * 3 / 10;
    // The seed also picks the first shape: 1 starts with a bar.
    int kind = static_cast<int>(seed);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column, ++kind) {
            const int jitter = std::max(1, cell / 10);
            const int x = column * width / columns + width / columns / 2 +
                          static_cast<int>(random() % unsigned(2 * jitter + 1)) - jitter;
            const int y = row * height / rows + height / rows / 2 +
                          static_cast<int>(random() % unsigned(2 * jitter + 1)) - jitter;
            // The draws go x, y, colour; changing their order or number changes the picture a seed
            // gives.
            const Colour colour = palette[random() % std::size(palette)];
            switch (kind % 4) {
                case 0: ball(p, x, y, size, colour); break;
                case 1: bar(p, x - size, y - size / 2, 2 * size, size, colour); break;
                case 2: ring(p, x, y, size, size / 2, colour); break;
                default: diamond(p, x, y, size, colour); break;
            }
        }
    return p;
}

RgbPicture makePhotoPicture(int width, int height, unsigned seed) {
    RgbPicture p{width, height,
                 std::vector<uint8_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3)};
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* px =
                &p.rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
                       3];
            // One draw from -4 to 4 serves all three channels, so the noise alters brightness more
            // than hue.
            const int noise = static_cast<int>(random() % 9) - 4;
            // Without the clamp, 255 + 4 at the right edge would wrap to 3.
            px[0] = static_cast<uint8_t>(std::clamp(x * 255 / std::max(1, width - 1) + noise, 0, 255));
            px[1] = static_cast<uint8_t>(std::clamp(y * 255 / std::max(1, height - 1) + noise, 0, 255));
            px[2] = static_cast<uint8_t>(
                std::clamp(128 + static_cast<int>(100 * std::sin((x + y) / 40.0)) + noise, 0, 255));
        }
    return p;
}

RgbPicture makeNoisePicture(int width, int height, unsigned seed) {
    RgbPicture p{width, height,
                 std::vector<uint8_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3)};
    std::mt19937 random(seed);
    for (auto& v : p.rgb) v = static_cast<uint8_t>(random());
    return p;
}

RgbPicture makeLocatedPicture(int width, int height) {
    RgbPicture p{width, height,
                 std::vector<uint8_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3)};
    // 5 and 6 bits widened as a 16-bit screen widens them.
    const auto five = [](int v) { return static_cast<uint8_t>(v << 3 | v >> 2); };
    // Repeating the top bits below fills the whole range, 63 giving 255, and a right shift by 2
    // recovers the value: 33 becomes 134, and 134 >> 2 is 33.
    const auto six = [](int v) { return static_cast<uint8_t>(v << 2 | v >> 4); };
    for (int y = 0; y < height; ++y) {
        uint8_t* c = &p.rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3];
        // Blue rises by 1 per block rightwards and 3 per block down: pixel (70, 130) holds 6, 2
        // and 2 + 2 * 3 = 8 before widening.
        for (int x = 0; x < width; ++x, c += 3)
            c[0] = five(x % 32), c[1] = six(y % 64), c[2] = five((x / 32 + y / 64 * 3) % 32);
    }
    return p;
}
