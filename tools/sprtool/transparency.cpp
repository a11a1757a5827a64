#include "sprtool/transparency.h"

#include <cstdlib>

std::optional<std::array<uint8_t, 3>> parseKeyColour(const std::string& text) {
    if (text.size() != 6) return std::nullopt;
    std::array<uint8_t, 3> colour{};
    for (int i = 0; i < 3; ++i) {
        const std::string pair = text.substr(static_cast<std::size_t>(2 * i), 2);
        char* end = nullptr;
        const long value = std::strtol(pair.c_str(), &end, 16);
        if (end != pair.c_str() + 2 || pair[0] == '-' || pair[0] == '+' || pair[0] == ' ') return std::nullopt;
        colour[static_cast<std::size_t>(i)] = static_cast<uint8_t>(value);
    }
    return colour;
}

std::size_t toSpriteRgb(const std::vector<uint8_t>& rgba, const TransparencyRule& rule, std::vector<uint8_t>& rgb) {
    rgb.assign(rgba.size() / 4 * 3, 0);
    return rowToSpriteRgb(rgba.data(), static_cast<int>(rgba.size() / 4), rule, rgb.data());
}

std::size_t rowToSpriteRgb(const uint8_t* rgba, int count, const TransparencyRule& rule, uint8_t* rgb) {
    const bool keepBlack = rule.key.has_value() || (rule.pictureHasAlpha && !rule.blackTransparent);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        const uint8_t* p = &rgba[i * 4];
        uint8_t* out = &rgb[i * 3];
        out[0] = out[1] = out[2] = 0;
        const bool keyed = rule.key && p[0] == (*rule.key)[0] && p[1] == (*rule.key)[1] && p[2] == (*rule.key)[2];
        if ((rule.pictureHasAlpha && p[3] < 128) || keyed) continue;  // stays (0, 0, 0)
        if (p[0] == 0 && p[1] == 0 && p[2] == 0) {
            if (keepBlack) out[0] = out[1] = out[2] = 1, ++kept;
            continue;
        }
        out[0] = p[0], out[1] = p[1], out[2] = p[2];
    }
    return kept;
}
