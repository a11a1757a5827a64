#pragma once
// Pictures in common formats (PNG, BMP, JPEG, TGA, GIF ...) for the
// companion tool, through SDL2_image, and text labels through SDL2_ttf.
// Plain RGBA in memory; nothing of SDL shows here.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace image_files {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4, row-major, straight alpha
    bool hasAlpha = false;      // the file had an alpha channel or a transparent colour
};

// Reads a PNG, BMP, GIF, JPEG, PCX or TGA picture of at most maxPixels
// (its declared size is checked before anything is decoded). False with
// the reason.
bool readImage(const std::string& path, std::size_t maxPixels, RgbaImage& image, std::string& error);

// The same from the file's bytes (`name` tells a TGA by its ending), row by
// row: begin(width, height, hasAlpha) once, then row(y, rgba) for each row
// from the top, `width` pixels of straight RGBA each.
bool decodeImageRows(const std::vector<uint8_t>& bytes, const std::string& name, std::size_t maxPixels,
                     const std::function<void(int, int, bool)>& begin,
                     const std::function<void(int, const uint8_t*)>& row, std::string& error);

// Writes a PNG so that an existing file is replaced only once the new one
// is complete. False with the reason.
bool writePng(const std::string& path, const RgbaImage& image, std::string& error);

// Renders a line of UTF-8 text, `pixelSize` high, as coverage (0 to 255 a
// pixel) in a font that also shows Korean. False when no font is available.
struct Coverage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha;
};
bool renderLabel(const std::string& utf8, int pixelSize, Coverage& label, std::string& error);

}  // namespace image_files
