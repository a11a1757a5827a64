#pragma once
// Pictures read for cutting, whole or a row at a time, in the pixel layout
// and with the rule of transparency the options give.
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "formats/limits.h"
#include "formats/pixel_format.h"
#include "sprtool/options.h"
#include "sprtool/transparency.h"

// A picture decoded to Pixel16.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Pixel16> pixels;
    std::string type;  // what the file is: "PCX", "PNG" ...
};
// What the help of cut, grid and auto says of their PICTURE.
#define PICTURE_HELP                                                                 \
    "PICTURE is a 24-bit or palette PCX, read as the editor reads it, or a PNG,\n"   \
    "BMP, JPEG, TGA or GIF, of up to 67108864 pixels (8192 x 8192). Pixels become\n" \
    "transparent as topcx makes them (see sprtool topcx --help); --key RRGGBB,\n"    \
    "--black-transparent and --alpha N as there.\n"

// The largest picture cut, grid and auto take: 67,108,864 pixels (8192 x
// 8192). Its pixels take 128 MiB; the image library holds the decoded
// picture beside them while it is converted (up to 256 MiB more).
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
// The fuzz build runs the same code under a lower ceiling: inputs whose
// headers claim huge pictures would otherwise take most of its time.
constexpr std::size_t kMaxToolPicturePixels = 1024u * 1024u;
#else
constexpr std::size_t kMaxToolPicturePixels = kLargestPicturePixels;
#endif

// Reads a picture for cutting, in the options' pixel layout: a 24-bit or
// palette PCX as the editor reads it, or any picture topcx reads, with its
// rule of transparency (--key, --black-transparent). False after reporting
// why on err.
bool readPicture(const std::string& path, const PictureOptions& options, Picture& picture, std::ostream& err);

// The same a row at a time, so that a big picture need never be held whole:
// begin(width, height, type) once (false: the reader refuses the picture,
// and has said why), then row(y, pixels) for each row from the top, width
// pixels of which only `columns` from `left` are filled (all by default),
// until row returns false (then the rest is not decoded). A PCX read by
// the editor's reader is decoded whole first.
struct PictureRows {
    std::function<bool(int width, int height, const std::string& type)> begin;
    std::function<bool(int y, const Pixel16* pixels)> row;
    int left = 0;
    int columns = -1;
    // Rows above it may be left out (a PCX's are decoded but not converted).
    int top = 0;
};
bool readPictureRows(const std::string& path, const PictureOptions& options, const PictureRows& reader,
                     std::ostream& err);

// `count` straight RGBA pixels in the layout of `tables` by the rule of
// transparency, in one pass: the pixels rowToSpriteRgb and fromRgb888 make
// (transparency.h), counting the same.
void rowToPixels(const uint8_t* rgba, int count, const TransparencyRule& rule, const Rgb888Tables& tables, Pixel16* out,
                 TransparencyCounts& counts);

// The box (x, y, width, height) of a picture, row-major.
std::vector<Pixel16> cutBox(const Picture& picture, int x, int y, int width, int height);
