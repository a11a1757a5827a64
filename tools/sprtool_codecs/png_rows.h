#pragma once
// PNG pictures decoded a row at a time: the file read through a buffer of
// its own (png_chunks.h), zlib's inflate, the filters reversed
// (png_unfilter.h) and the samples made RGBA (png_format.h). A big sheet is
// never held whole, nothing is allocated for a chunk beyond the bytes it
// brings, and a file whose CRCs or Adler-32 are wrong is refused as libpng
// refuses it (when a row may be handed out: png_rows.cpp).
#include <cstdint>
#include <string>
#include <vector>

#include "sprtool_codecs/codec_module.h"

// Decodes a PNG whose header (checked by the caller) says width x height:
// begin(hasAlpha) once, then row(y, rgba) for each row from the top until
// it returns false or the rows end. `bytes` is the whole file, or with
// `more` its start: the rest is read only as far as the rows asked for.
bool decodePngRows(const std::vector<uint8_t>& bytes, int width, int height, const codec_module::Begin& begin,
                   const codec_module::Row& row, std::string& error, const codec_module::MoreBytes& more = {});
