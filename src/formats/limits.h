#pragma once
#include <cstddef>

// The screen the editor draws: 640 x 480 pixels.
constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 480;

// The picture buffer holds one screen of pixels; a picture of any shape
// fits as long as width x height stays within it.
constexpr std::size_t kImageCapacity = std::size_t{kFrameWidth} * kFrameHeight;

// The largest picture the editor and sprtool read: 8192 x 8192, its
// pixels 128 MiB in 16 bits.
constexpr int kLargestPictureSide = 8192;
constexpr std::size_t kLargestPicturePixels = std::size_t{kLargestPictureSide} * kLargestPictureSide;

// Sprites read from files may be larger than a picture (a tile sheet, a
// panel), but not without bound: four screens' worth of pixels.
constexpr std::size_t kMaxSpritePixels = 4 * kImageCapacity;

// No file the tools read legitimately comes near this (the largest picture
// the editor holds is under 2 MB as PCX, the largest sprite under 5 MB in
// run form); anything larger is refused before it is read into memory, so
// reading stays within a small, fixed budget.
constexpr std::size_t kMaxFileBytes = 16u << 20;

// With large pictures on, a picture file may be as large as an 8192 x 8192
// PCX of 24 bits whose runs gain nothing (about 200 MB).
constexpr std::size_t kMaxLargePictureFileBytes = std::size_t{256} << 20;
