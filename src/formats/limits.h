#pragma once
#include <cstddef>

// The picture buffer holds one 640 x 480 screen of pixels; a picture of any
// shape fits as long as width x height stays within it.
constexpr std::size_t kImageCapacity = 640 * 480;

// Sprites read from files may be larger than a picture (a tile sheet, a
// panel), but not without bound: four screens' worth of pixels.
constexpr std::size_t kMaxSpritePixels = 4 * kImageCapacity;

// No file the tool reads legitimately comes near this; anything larger is
// refused before it is read into memory.
constexpr std::size_t kMaxFileBytes = 64u << 20;
