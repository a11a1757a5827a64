#pragma once
// Which pixels of a picture become transparent in sprites, where the value
// 0 (pure black) is transparent. In a picture with an alpha channel, alpha
// below the threshold (128) is transparent and every other pixel is opaque:
// sprites have no partial transparency. Every opaque pixel stays visible:
// pure black becomes (1, 1, 1), the darkest colour that is not transparent.
// A picture without alpha keeps pure black as its transparent colour. A key
// colour replaces black as the transparent one in either kind.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

struct TransparencyRule {
    bool pictureHasAlpha = false;
    int alphaThreshold = 128;                   // alpha below it is transparent
    bool blackTransparent = false;              // the old rule for pictures with alpha too
    std::optional<std::array<uint8_t, 3>> key;  // this colour is the transparent one
};

// "RRGGBB" in hexadecimal.
std::optional<std::array<uint8_t, 3>> parseKeyColour(const std::string& text);

// What a conversion did that a user should hear of.
struct TransparencyCounts {
    std::size_t keptBlack = 0;     // opaque black kept visible as (1, 1, 1)
    std::size_t partialAlpha = 0;  // alpha between 1 and 254, made all or nothing
};

// Straight RGBA to interleaved RGB with (0, 0, 0) for every transparent
// pixel, counting what it changed.
void toSpriteRgb(const std::vector<uint8_t>& rgba, const TransparencyRule& rule, std::vector<uint8_t>& rgb,
                 TransparencyCounts& counts);
// The same for `count` pixels into rgb (3 bytes a pixel).
void rowToSpriteRgb(const uint8_t* rgba, int count, const TransparencyRule& rule, uint8_t* rgb,
                    TransparencyCounts& counts);

// Says on stderr, once, what the conversion of `name` changed.
void reportTransparency(std::ostream& err, const std::string& name, const TransparencyRule& rule,
                        const TransparencyCounts& counts);

// --alpha N: the threshold from 1 to 255, or nullopt.
std::optional<int> parseAlphaThreshold(const std::string& text);
