#pragma once
// Which pixels of a picture become transparent in sprites, where the value
// 0 (pure black) is transparent. In a picture with an alpha channel, alpha
// below 128 is transparent and every opaque pixel stays visible: opaque
// pure black becomes (1, 1, 1), the darkest colour that is not transparent.
// A picture without alpha keeps pure black as its transparent colour. A key
// colour replaces black as the transparent one in either kind.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TransparencyRule {
    bool pictureHasAlpha = false;
    bool blackTransparent = false;              // the old rule for pictures with alpha too
    std::optional<std::array<uint8_t, 3>> key;  // this colour is the transparent one
};

// "RRGGBB" in hexadecimal.
std::optional<std::array<uint8_t, 3>> parseKeyColour(const std::string& text);

// Straight RGBA to interleaved RGB with (0, 0, 0) for every transparent
// pixel; returns how many opaque black pixels were kept visible.
std::size_t toSpriteRgb(const std::vector<uint8_t>& rgba, const TransparencyRule& rule, std::vector<uint8_t>& rgb);
// The same for `count` pixels into rgb (3 bytes a pixel).
std::size_t rowToSpriteRgb(const uint8_t* rgba, int count, const TransparencyRule& rule, uint8_t* rgb);
