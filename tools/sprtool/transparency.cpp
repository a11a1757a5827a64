/*
 * Turns option text into a transparency rule's values, applies the rule to RGBA pixels and words
 * the warnings about the result. The decision for each pixel is made in rowToSpriteRgb;
 * toSpriteRgb runs it over a whole picture as one long row. Both add to the caller's counts
 * without resetting them, so one object can gather a picture's rows before reportTransparency
 * reads it.
 */
#include "sprtool/transparency.h"

#include <charconv>

#include "sprtool/reports.h"

std::optional<std::array<uint8_t, 3>> parseKeyColour(const std::string& text) {
    // Six hexadecimal digits and nothing else: no sign, no blank.
    if (text.size() != 6) return std::nullopt;
    std::array<uint8_t, 3> colour{};
    for (std::size_t i = 0; i < 3; ++i) {
        unsigned value = 0;
        const char* pair = text.data() + 2 * i;
        const auto parsed = std::from_chars(pair, pair + 2, value, 16);
        // The end pointer matters as well as the error: "1G" parses as 1 but stops a character
        // early.
        if (parsed.ec != std::errc() || parsed.ptr != pair + 2) return std::nullopt;
        colour[i] = static_cast<uint8_t>(value);
    }
    return colour;
}

void toSpriteRgb(const std::vector<uint8_t>& rgba, const TransparencyRule& rule, std::vector<uint8_t>& rgb,
                 TransparencyCounts& counts) {
    rgb.assign(rgba.size() / 4 * 3, 0);
    rowToSpriteRgb(rgba.data(), static_cast<int>(rgba.size() / 4), rule, rgb.data(), counts);
}

void rowToSpriteRgb(const uint8_t* rgba, int count, const TransparencyRule& rule, uint8_t* rgb,
                    TransparencyCounts& counts) {
    // With a key colour, black is an ordinary colour, so blackTransparent has no effect then.
    const bool keepBlack = rule.key.has_value() || (rule.pictureHasAlpha && !rule.blackTransparent);
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        const uint8_t* p = &rgba[i * 4];
        uint8_t* out = &rgb[i * 3];
        out[0] = out[1] = out[2] = 0;
        if (rule.pictureHasAlpha && p[3] != 0 && p[3] != 255) ++counts.partialAlpha;
        const bool keyed = rule.key && p[0] == (*rule.key)[0] && p[1] == (*rule.key)[1] && p[2] == (*rule.key)[2];
        // At threshold 128, alpha 127 is cleared and 128 stays. A key of 000000 also ends here, so
        // keyed black never becomes (1, 1, 1).
        if ((rule.pictureHasAlpha && p[3] < rule.alphaThreshold) || keyed) continue;  // stays (0, 0, 0)
        if (p[0] == 0 && p[1] == 0 && p[2] == 0) {
            if (keepBlack) out[0] = out[1] = out[2] = 1, ++counts.keptBlack;
            continue;
        }
        out[0] = p[0], out[1] = p[1], out[2] = p[2];
    }
}

void reportTransparency(std::ostream& err, const std::string& name, const TransparencyRule& rule,
                        const TransparencyCounts& counts) {
    if (counts.keptBlack > 0)
        warningAbout(err, name)
            << counts.keptBlack
            << " opaque black pixels kept visible as (1, 1, 1); --black-transparent makes them transparent\n";
    // A handful of soft pixels is no news; an antialiased edge or a blur is.
    constexpr std::size_t kFewPixels = 16;
    if (counts.partialAlpha > kFewPixels)
        warningAbout(err, name) << counts.partialAlpha
                                << " pixels of partial alpha made opaque or transparent at alpha "
                                << rule.alphaThreshold
                                << " (--alpha N sets where); sprites have no partial transparency\n";
}

std::optional<int> parseAlphaThreshold(const std::string& text) {
    int value = 0;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    // Zero is refused since no alpha lies below it; the pointer check refuses trailing text such
    // as "128x".
    if (text.empty() || parsed.ec != std::errc() || parsed.ptr != text.data() + text.size() || value < 1 || value > 255)
        return std::nullopt;
    return value;
}
