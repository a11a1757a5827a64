#pragma once
// The picture kinds sprtool decodes without the image module, row by row:
// PNG (libspng) and JPEG (libjpeg) on Linux, through the small codec module,
// where the image module would bring some seventy libraries into a cut of a
// PNG. Windows decodes every kind through the Windows Imaging Component.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace image_files {

// True when this build decodes `type` ("PNG", "JPG" ...) itself.
bool decodesBuiltIn(const std::string& type);
// True when it reads `type` as a stream, only as far as the rows asked for.
bool streamsBuiltIn(const std::string& type);
// Decodes a picture of such a type whose header (checked by the caller)
// says width x height, as the module's decodeRows does. `bytes` is the
// whole file, or with `more` (for a type it streams) its start.
bool decodeBuiltInRows(const std::vector<uint8_t>& bytes, const std::string& type, int width, int height,
                       const std::function<void(bool)>& begin, const std::function<bool(int, const uint8_t*)>& row,
                       std::string& error, const std::function<std::size_t(uint8_t*, std::size_t)>& more = {});

// Encodes a PNG in memory, as the same zlib-based writer on every system.
bool encodePngBuiltIn(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& png, std::string& error);

}  // namespace image_files
