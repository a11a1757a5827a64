/*
 * Codes a sprite as words holding a palette, a row index and byte runs. paletteOf ranks the
 * colours and gives each an index, rowBytes turns one row of indices into runs, and
 * spritePaletteWords joins them. Rows are coded before any word is laid down, since the row index
 * goes ahead of the runs but holds offsets known only once they are coded.
 */
#include "sprtool/carray_palette.h"

#include <algorithm>
#include <array>
#include <map>
#include <unordered_map>

#include "sprtool/sprite_pixels.h"

namespace {

// The palette's colours, most used first, and each colour's index in it
// (from 1), every colour of the sprite mapped.
struct Palette {
    std::vector<Pixel16> colours;
    std::unordered_map<Pixel16, uint8_t> index;
    // Counts pixels, not colours: one dropped colour used 40 times adds 40.
    std::size_t changed = 0;
};

Palette paletteOf(const SpriteImage& sprite, PixelFormat format) {
    // The map keeps colours in rising order and the stable sort preserves that among equal counts,
    // so the palette does not vary between runs. Colours 5 and 9 used three times each and 2 used
    // once come out as 5, 9, 2.
    std::map<Pixel16, std::size_t> uses;
    for (const Pixel16 p : sprite.pixels)
        if (p != 0) ++uses[p];
    std::vector<std::pair<Pixel16, std::size_t>> byUse(uses.begin(), uses.end());
    std::stable_sort(byUse.begin(), byUse.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    Palette palette;
    for (std::size_t i = 0; i < byUse.size() && i < kMaxPaletteColours; ++i) {
        palette.colours.push_back(byUse[i].first);
        palette.index[byUse[i].first] = static_cast<uint8_t>(i + 1);
    }
    const auto rgb = [format](Pixel16 p) {
        uint8_t r, g, b;
        expandPixel(format, p, r, g, b);
        return std::array<int, 3>{r, g, b};
    };
    // `best` starts at -1 to mean none yet, and the strict comparison keeps the earlier, more used
    // colour when two are equally near.
    for (std::size_t i = kMaxPaletteColours; i < byUse.size(); ++i) {
        const auto want = rgb(byUse[i].first);
        long best = -1;
        uint8_t nearest = 1;
        for (std::size_t k = 0; k < palette.colours.size(); ++k) {
            const auto have = rgb(palette.colours[k]);
            long d = 0;
            for (std::size_t c = 0; c < 3; ++c) d += long(want[c] - have[c]) * (want[c] - have[c]);
            if (best < 0 || d < best) best = d, nearest = static_cast<uint8_t>(k + 1);
        }
        palette.index[byUse[i].first] = nearest;
        palette.changed += byUse[i].second;
    }
    return palette;
}

// One row's runs, as bytes; with `nibbles`, copied indices two a byte.
void rowBytes(const std::vector<uint8_t>& indices, bool nibbles, std::vector<uint8_t>& bytes) {
    const int width = int(indices.size());
    for (int x = 0; x < width;) {
        int end = x + 1;
        if (indices[std::size_t(x)] == 0) {
            while (end < width && end - x < 255 && indices[std::size_t(end)] == 0) ++end;
            bytes.push_back(0);
            bytes.push_back(uint8_t(end - x));
            x = end;
            continue;
        }
        while (end < width && end - x < 127 && indices[std::size_t(end)] == indices[std::size_t(x)]) ++end;
        if (end - x >= kPaletteFillRun) {
            // The count is at most 127 because the top bit marks a fill; 130 equal pixels give a
            // fill of 127 and then one of 3.
            bytes.push_back(uint8_t(0x80 | (end - x)));
            bytes.push_back(indices[std::size_t(x)]);
            x = end;
            continue;
        }
        // Indices copied up to the next fill or transparent pixel.
        end = x;
        // The first pixel is always taken, since the fill test above has just failed at x. So the
        // count is never 0, which would read as a transparent run.
        while (end < width && end - x < 127 && indices[std::size_t(end)] != 0) {
            int same = end + 1;
            while (same < width && same - end < kPaletteFillRun &&
                   indices[std::size_t(same)] == indices[std::size_t(end)])
                ++same;
            if (same - end >= kPaletteFillRun) break;
            ++end;
        }
        bytes.push_back(uint8_t(end - x));
        for (int i = x; i < end; i += nibbles ? 2 : 1) {
            // An odd count leaves the last high half 0: 1, 2, 3 are stored as 0x21, 0x03.
            const uint8_t next = nibbles && i + 1 < end ? indices[std::size_t(i + 1)] : 0;
            bytes.push_back(nibbles ? uint8_t(indices[std::size_t(i)] | next << 4) : indices[std::size_t(i)]);
        }
        x = end;
    }
}

}  // namespace

PaletteWords spritePaletteWords(const SpriteImage& sprite, PixelFormat format, bool swap, unsigned rowIndexShift) {
    PaletteWords out;
    if (sprite.pixels.empty()) return out;
    const Palette palette = paletteOf(sprite, format);
    out.colours = palette.colours.size();
    out.changed = palette.changed;
    // Row 0 has no entry, as its runs start at offset 0. With height 5 and shift 1 there are two
    // entries, for rows 2 and 4, matching the pushes in the loop below.
    const std::size_t entries = std::size_t(sprite.height - 1) >> rowIndexShift;
    const bool nibbles = palette.colours.size() <= kMaxNibbleColours;
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> offsets;
    std::vector<uint8_t> indices(std::size_t(sprite.width));
    for (int y = 0; y < sprite.height; ++y) {
        if (y > 0 && (y & ((1 << rowIndexShift) - 1)) == 0) offsets.push_back(uint32_t(bytes.size()));
        for (int x = 0; x < sprite.width; ++x) {
            const Pixel16 p = sprite.pixels[std::size_t(y) * std::size_t(sprite.width) + std::size_t(x)];
            indices[std::size_t(x)] = p == 0 ? 0 : palette.index.at(p);
        }
        rowBytes(indices, nibbles, bytes);
    }
    std::vector<uint16_t>& words = out.words;
    words.push_back(uint16_t(rowIndexShift | (nibbles ? 0x100 : 0)));
    words.push_back(uint16_t(palette.colours.size()));
    for (const Pixel16 p : palette.colours) words.push_back(swap ? uint16_t((p >> 8) | (p << 8)) : p);
    for (std::size_t i = 0; i < entries; ++i) {
        words.push_back(uint16_t(offsets[i] & 0xFFFF));
        words.push_back(uint16_t(offsets[i] >> 16));
    }
    // An odd number of bytes is filled up with a zero high byte in the last word.
    for (std::size_t i = 0; i < bytes.size(); i += 2)
        words.push_back(uint16_t(bytes[i] | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0)));
    return out;
}
