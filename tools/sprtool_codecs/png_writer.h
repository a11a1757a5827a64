#pragma once
// PNG files of 8-bit RGBA written the same way on every system: rows
// filtered as libpng's default heuristic chooses (the filter whose output
// has the smallest sum of magnitudes), compressed by zlib at level 4 into
// IDAT chunks of 64 KiB, so that Linux and Windows builds write the same
// bytes. The picture is held once: rows are filtered and compressed as
// they come.
#include <cstdint>
#include <string>
#include <vector>

namespace image_files {

bool writeRgbaPng(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& png, std::string& error);

}  // namespace image_files
