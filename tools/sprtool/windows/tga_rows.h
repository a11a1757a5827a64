#pragma once
// TGA pictures read by sprtool itself where no system decoder reads them
// (the Windows Imaging Component of Windows 10 and 11 has none). The
// pixels are those SDL_image gives on Linux, so that both systems convert
// a TGA alike: colour-mapped (8-bit indices into a map of 15, 16, 24 or
// 32 bits, an entry of alpha below 128 transparent), true colour of 15,
// 16 (the attribute bit ignored), 24 or 32 bits (alpha kept) and 8-bit
// grey, each plain or run-length coded, stored from the bottom or the top.
// Pictures stored right to left or interleaved are refused, as there.
#include <cstdint>
#include <string>
#include <vector>

#include "sprtool_codecs/codec_module.h"

namespace image_files {

// Decodes a TGA whose header (checked by the caller) says width x height:
// begin(hasAlpha) once, then row(y, rgba) from the top until it returns
// false. False with the reason for a form it does not read or pixels cut
// short.
bool decodeTgaRows(const std::vector<uint8_t>& bytes, int width, int height, const codec_module::Begin& begin,
                   const codec_module::Row& row, std::string& error);

}  // namespace image_files
