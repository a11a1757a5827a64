#pragma once
// Pictures in common formats (PNG, BMP, JPEG, TGA, GIF ...) and text
// labels, for sprtool. Sizes are checked here, before any decoder runs; PNG
// and JPEG are the codec module's (codec_images.h), the other kinds and the
// fonts the image module's (tools/sprtool_images/). Each is loaded the first time it
// is needed, so that commands that never call these start without the image
// and font libraries.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sprtool_codecs/codec_module.h"

namespace image_files {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4, row-major, straight alpha
    bool hasAlpha = false;      // the file had an alpha channel or a transparent colour
};

// The largest picture file read: a 8192 x 8192 PCX of 24 bits whose runs
// gain nothing is about 200 MB.
constexpr std::size_t kMaxPictureFileBytes = std::size_t{256} << 20;

// Reads a PNG, BMP, GIF, JPEG, PCX or TGA picture of at most maxPixels
// (its declared size is checked before anything is decoded). False with
// the reason.
bool readImage(const std::string& path, std::size_t maxPixels, RgbaImage& image, std::string& error);

// The same from the file's bytes (`name` tells a TGA by its ending), row by
// row: begin(width, height, hasAlpha) once, then row(y, rgba) for each row
// from the top, `width` pixels of straight RGBA each, until row returns
// false (then decoding stops, successfully).
bool decodeImageRows(const std::vector<uint8_t>& bytes, const std::string& name, std::size_t maxPixels,
                     const std::function<void(int, int, bool)>& begin,
                     const std::function<bool(int, const uint8_t*)>& row, std::string& error);
// The same from the start of a file and a way to read the rest, for a file
// whose start says it is a kind streamsFrom takes: the rest is read only as
// far as the rows asked for.
bool streamsFrom(const std::vector<uint8_t>& start, const std::string& name);
bool decodeImageRows(const std::vector<uint8_t>& start, const codec_module::MoreBytes& more, const std::string& name,
                     std::size_t maxPixels, const std::function<void(int, int, bool)>& begin,
                     const std::function<bool(int, const uint8_t*)>& row, std::string& error);

// Encodes a PNG in memory. False with the reason.
bool encodePng(const RgbaImage& image, std::vector<uint8_t>& png, std::string& error);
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
