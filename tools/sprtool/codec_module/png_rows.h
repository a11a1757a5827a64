#pragma once
// PNG pictures decoded a row at a time by libspng, within its own limits
// on the picture's size and on the chunks it keeps, so that a big sheet
// is never held whole and a hostile one cannot make it allocate beyond
// what the size check allowed.
#include <cstdint>
#include <string>
#include <vector>

#include "sprtool/codec_module/codec_module.h"

// Decodes a PNG whose header (checked by the caller) says width x height:
// begin(hasAlpha) once, then row(y, rgba) for each row from the top until
// it returns false or the rows end. `bytes` is the whole file, or with
// `more` its start: the rest is read only as far as the rows asked for.
bool decodePngRows(const std::vector<uint8_t>& bytes, int width, int height, const codec_module::Begin& begin,
                   const codec_module::Row& row, std::string& error, const codec_module::MoreBytes& more = {});
