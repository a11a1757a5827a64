#pragma once
// Atlases read back, as pack reads them: the JSON that grid, auto and pack
// write (and texture packers in the same layouts), taken as hostile. Every
// number is read whole, in 64 bits, and checked for range as it is read
// (never cut to fit an int); each frame's trimmed rectangle must lie in
// its untrimmed size; frames keep the order of the file, the hash layout's
// keys included; an animation may name only the atlas's own frames.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sprtool/atlas.h"

// The largest atlas JSON read: one of 100,000 frames written by pack takes
// about 32 MB.
constexpr std::size_t kMaxAtlasJsonBytes = std::size_t{64} << 20;
// The largest coordinate, side or untrimmed size a frame may give: no
// picture sprtool reads is wider or taller.
constexpr long kMaxAtlasSide = 32767;

// The frames (names, rectangles, offsets, untrimmed sizes), animations,
// meta.image and meta.format of an atlas's text; imageWidth and imageHeight
// stay 0. False with the reason.
bool parseAtlas(const std::vector<uint8_t>& text, Atlas& atlas, std::string& error);

// True when every frame lies inside an image of width x height and all of
// them together take no more pixels than it holds (an atlas names each of
// its pixels once). False with the reason.
bool framesFitImage(const Atlas& atlas, long width, long height, std::string& error);
