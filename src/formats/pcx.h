#pragma once
// PCX pictures: the 24-bit, three-plane, run-length coded form, and the
// one-plane form of 8-bit indices into a palette of 256 colours kept at the
// end of the file.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "formats/pcx_header.h"
#include "formats/pixel_format.h"

// Decodes a whole PCX file held in memory into `pixels` (capacity entries,
// row-major, width pixels per row). A file whose header says 1 plane of 8
// bits and that ends with the byte 12 and 768 bytes of palette is read
// through its palette, each index becoming the pixel its colour gives on
// the 24-bit path; every other file is decoded as 24 bits, whatever its
// header says. On failure returns false with the reason in `error`;
// `pixels` may then hold a partial picture and must not be used.
bool decodePcx(const uint8_t* data, std::size_t size, PixelFormat format, Pixel16* pixels, std::size_t capacity,
               PcxSize& size_out, std::string& error);

// The same, a row at a time, for readers that want part of a picture:
// begin(width, height) once (false: no row is decoded), then row(y, pixels)
// for each row from the top, width pixels, until it returns false. The
// checks are decodePcx's; a refusal may come after some rows were given.
// Only the rows from `top` down are given, and only the `columns` pixels
// from `left` in each are converted (-1: to the row's end); the others of
// a row given are 0.
struct PcxWindow {
    int top = 0;
    int left = 0;
    int columns = -1;
};
bool decodePcxRows(const uint8_t* data, std::size_t size, PixelFormat format, std::size_t capacity,
                   const std::function<bool(int width, int height)>& begin,
                   const std::function<bool(int y, const Pixel16* pixels)>& row, std::string& error,
                   const PcxWindow& window = {});
// The same with the file's own colours, 8 bits a channel, as straight
// RGBA (alpha 255), for converters that keep every colour.
bool decodePcxRgbaRows(const uint8_t* data, std::size_t size, std::size_t capacity,
                       const std::function<bool(int width, int height)>& begin,
                       const std::function<bool(int y, const uint8_t* rgba)>& row, std::string& error);

// A 24-bit PCX read in pieces, for pictures too large to hold twice: the
// 128-byte header, then the codes from more(buffer, room), which puts up to
// room bytes at buffer and returns how many (0 at the end). The checks and
// the pixels are decodePcx's for a file without a palette.
using PcxBytes = std::function<std::size_t(uint8_t* buffer, std::size_t room)>;
bool decodePcxInPieces(const uint8_t* header, const PcxBytes& more, PixelFormat format, Pixel16* pixels,
                       std::size_t capacity, PcxSize& size, std::string& error);
// decodePcxRows of a file without a palette read in pieces: its first
// firstSize bytes (the header and any codes after it), then the rest from
// more(buffer, room). Only the rows up to the last one wanted are read.
bool decodePcxRowsInPieces(const uint8_t* first, std::size_t firstSize, const PcxBytes& more, PixelFormat format,
                           std::size_t capacity, const std::function<bool(int width, int height)>& begin,
                           const std::function<bool(int y, const Pixel16* pixels)>& row, std::string& error,
                           const PcxWindow& window = {});

// Encodes width x height pixels of interleaved 8-bit (r, g, b) as 24-bit RLE
// PCX. Runs never cross a plane line and are at most 63 long; any value of
// 192 or more is written as a run, so every PCX reader takes the file alike.
// With padToEven, odd widths get one padding byte per plane line, as the
// format's BytesPerLine asks; without it plane lines are exactly the width.
std::vector<uint8_t> encodePcx(int width, int height, const uint8_t* rgb, bool padToEven = false);
// Encodes width x height 8-bit indices with a palette of 256 (r, g, b) as
// a one-plane PCX, the palette after the data, with the same run rules.
std::vector<uint8_t> encodePalettePcx(int width, int height, const uint8_t* indices, const uint8_t* palette,
                                      bool padToEven = false);
