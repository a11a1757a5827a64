#pragma once
// PNG and JPEG, the kinds big sheets come in, decoded row by row without
// the image module: on Linux through the small codec module (its own PNG
// reader, libjpeg, zlib), where the image module would bring some seventy
// libraries into a cut of a PNG. Windows decodes every kind through the
// Windows Imaging Component and has the PNG writer linked in.
#include <cstdint>
#include <string>
#include <vector>

#include "sprtool_codecs/codec_module.h"

namespace image_files {

// True when the codecs decode `type` ("PNG", "JPG" ...).
bool codecsDecode(const std::string& type);
// True when they read `type` as a stream, only as far as the rows asked for.
bool codecsStream(const std::string& type);
// Decodes a picture of such a type whose header (checked by the caller)
// says width x height, as the module's decodeRows does. `bytes` is the
// whole file, or with `more` (for a type they stream) its start.
bool decodeWithCodecs(const std::vector<uint8_t>& bytes, const std::string& type, int width, int height,
                      const codec_module::Begin& begin, const codec_module::Row& row, std::string& error,
                      const codec_module::MoreBytes& more = {});

// Encodes a PNG in memory, with the same zlib-based writer on every system.
bool encodePngWithCodecs(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& png, std::string& error);

}  // namespace image_files
