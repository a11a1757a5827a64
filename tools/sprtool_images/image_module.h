#pragma once
// The interface of sprtool's image module: the code that needs SDL2_image,
// SDL2_ttf and fontconfig, built as a shared object of its own and loaded
// only by the commands that read a BMP, GIF or TGA or draw labels (on
// Windows the same table is linked in, over WIC). Everything else starts
// without those libraries.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sprtool/module_host/module_boundary.h"

namespace image_module {

// Raised whenever a signature below changes, so that a stale module is
// refused rather than called wrongly.
constexpr int kVersion = 4;

// The name of the module's one exported function, which returns its table.
constexpr const char* kEntryName = "sprtoolImageModule";

using module_boundary::Outcome;

// Each function throws nothing: it says how it ended (module_boundary.h).
struct Functions {
    int version;
    // Decodes a picture whose header (checked by the caller) says it is
    // `type` ("BMP", "GIF" ...) of width x height; refuses it if it decodes
    // to another size. begin(hasAlpha) once, then row(y, rgba) for each row
    // from the top, width pixels of straight RGBA, until row returns false
    // (the caller has what it needs: decoding stops there, successfully).
    Outcome (*decodeRows)(const std::vector<uint8_t>& bytes, const std::string& type, int width, int height,
                          const std::function<void(bool)>& begin, const std::function<bool(int, const uint8_t*)>& row,
                          std::string& error);
    // Renders a line of UTF-8 text, pixelSize high, as coverage (0 to 255 a
    // pixel) in a font that also shows Korean.
    Outcome (*renderLabel)(const std::string& utf8, int pixelSize, int& width, int& height, std::vector<uint8_t>& alpha,
                           std::string& error);
};

using Entry = const Functions* (*)();

}  // namespace image_module
