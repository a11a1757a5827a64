#pragma once
// The interface of sprtool's codec module: PNG (its own reader and
// writer, on zlib) and JPEG (libjpeg), built as a shared object of its own
// beside the image module and loaded the same way, the first time a
// command reads a PNG or a JPEG or writes a PNG. Everything else starts
// without those libraries (linked in, they cost a cut of a PCX a sixth of
// its time).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sprtool/module_host/module_boundary.h"

namespace codec_module {

// Raised whenever a signature below changes.
constexpr int kVersion = 2;

constexpr const char* kEntryName = "sprtoolCodecModule";

using Begin = std::function<void(bool hasAlpha)>;
using Row = std::function<bool(int y, const uint8_t* rgba)>;
// The bytes of a file after those given: up to `room` into `buffer`, 0 at
// its end.
using MoreBytes = std::function<std::size_t(uint8_t* buffer, std::size_t room)>;

using module_boundary::Outcome;

// Each function throws nothing: it says how it ended (module_boundary.h).
struct Functions {
    int version;
    // As decodePngRows and decodeJpegRows (png_rows.h, jpeg_rows.h).
    Outcome (*decodePngRows)(const std::vector<uint8_t>& bytes, int width, int height, const Begin& begin,
                             const Row& row, std::string& error, const MoreBytes& more);
    Outcome (*decodeJpegRows)(const std::vector<uint8_t>& bytes, int width, int height, std::size_t marginBytes,
                              const Begin& begin, const Row& row, std::string& error);
    // Encodes width x height straight RGBA pixels as a PNG in memory.
    Outcome (*encodePng)(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& png, std::string& error);
};

using Entry = const Functions* (*)();

// The codec functions, or nullptr with the reason in `error`.
const Functions* loadedCodecs(std::string& error);

}  // namespace codec_module
