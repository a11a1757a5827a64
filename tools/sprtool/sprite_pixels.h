#pragma once
// Sprite files read as the options say, and 16-bit pixels widened to the
// 8-bit RGBA that PNG files and engines take.
#include <cstdint>
#include <ostream>
#include <string>

#include "formats/pixel_format.h"
#include "formats/sprite_file.h"
#include "sprtool/image_files.h"
#include "sprtool/options.h"

// Reads a sprite file in the form the options name; without one, in the
// one form that reads the whole file exactly (as `info` decides). False
// after reporting why on err, naming the file.
// `form`, when given, gets the form the file was read in.
bool readSpriteFile(const std::string& path, const SpriteOptions& options, SpriteImage& sprite, std::ostream& err,
                    SpriteForm* form = nullptr);

// Pixel16 to 8-bit channels by bit replication.
void expandPixel(PixelFormat format, Pixel16 pixel, uint8_t& r, uint8_t& g, uint8_t& b);

// 16-bit pixels as 8-bit RGBA: 0 fully transparent, the rest opaque and
// widened by bit replication.
image_files::RgbaImage rgbaOfPixels(const Pixel16* pixels, int width, int height, PixelFormat format);
