#pragma once
// What the sprtool commands share: reporting, reading pictures and sprites,
// and writing sprite files.
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "formats/limits.h"
#include "formats/pixel_format.h"
#include "formats/sprite_file.h"
#include "sprtool/args.h"
#include "sprtool/image_files.h"
#include "sprtool/options.h"
#include "sprtool/sprtool_commands.h"

// Writes "sprtool: MESSAGE" and where the command's help is, on one line;
// returns kExitUsage.
int usageError(std::ostream& err, const std::string& message, const char* command);
// "(sprtool COMMAND --help tells more)" for the command of that name.
std::string helpHint(const char* command);
// Writes "sprtool: FILE: REASON"; returns kExitFileError.
int fileError(std::ostream& err, const std::string& file, const std::string& reason);

// Reads a sprite file in the form the options name; without one, in the
// one form that reads the whole file exactly (as `info` decides). False
// after reporting why on err, naming the file.
// `form`, when given, gets the form the file was read in.
bool readSpriteFile(const std::string& path, const SpriteOptions& options, SpriteImage& sprite, std::ostream& err,
                    SpriteForm* form = nullptr);

// Orders names as a person would: runs of digits by their number, so
// "2.SPR" comes before "10.SPR".
bool naturalLess(const std::string& a, const std::string& b);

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
constexpr std::size_t kMaxToolPicturePixels = 8192u * 8192u;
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
};
bool readPictureRows(const std::string& path, const PictureOptions& options, const PictureRows& reader,
                     std::ostream& err);

// Reads a whole file of at most maxBytes (a sprite's limit by default);
// false after reporting why.
bool readFile(const std::string& path, std::vector<uint8_t>& bytes, std::ostream& err,
              std::size_t maxBytes = kMaxFileBytes);
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::ostream& err);
// The same for a command's one output file, where "-" is standard output.
bool writeOutput(const std::string& path, const std::vector<uint8_t>& bytes, std::ostream& out, std::ostream& err);

// True when the two names are one file: the same file on disk, or, for
// names not there yet, the same path (names matched ignoring case, as the
// writers match them).
bool sameFile(const std::string& a, const std::string& b);
// Reports and returns true when `output` is `input`.
bool refuseSameFile(const std::string& output, const std::string& input, std::ostream& err);

// The box (x, y, width, height) of a picture, row-major.
std::vector<Pixel16> cutBox(const Picture& picture, int x, int y, int width, int height);

// 16-bit pixels as 8-bit RGBA: 0 fully transparent, the rest opaque and
// widened by bit replication.
image_files::RgbaImage rgbaOfPixels(const Pixel16* pixels, int width, int height, PixelFormat format);

// "DIR/NAME", or NAME when DIR is empty.
std::string inFolder(const std::string& folder, const std::string& name);

// Pixel16 to 8-bit channels by bit replication.
void expandPixel(PixelFormat format, Pixel16 pixel, uint8_t& r, uint8_t& g, uint8_t& b);

// Where a numbered sprite lies in the picture; `cell` is the box it was
// trimmed from (the box itself when it was not trimmed).
struct NumberedBox {
    int x, y, width, height;
    struct {
        int x, y, width, height;
    } cell{x, y, width, height};
    int row = 0;  // the row of cells or objects it belongs to, for --tags rows
};

// What --json, --json-layout, --name, --tags and --tag-name ask for; the
// help text of those options.
#define ATLAS_HELP                                                                 \
    "  --json FILE    also write an atlas of the sprites for game engines: each\n" \
    "                 frame's rectangle in the picture and, trimmed, where it\n"   \
    "                 sits in its cell; the picture it names (meta.image) is\n"    \
    "                 the PNG itself, or FILE's name with .png, written beside\n"  \
    "                 FILE, for pictures of other kinds. Names are relative to\n"  \
    "                 FILE's folder, which is made if need be. The sprites,\n"     \
    "                 the atlas and its PNG land together or not at all.\n"        \
    "  --json-layout hash|array   frames keyed by name (hash, the default, as\n"   \
    "                 PixiJS reads them by name) or listed (array)\n"              \
    "  --name PATTERN frame names: {n} the sprite's number, {n:03} zero-padded\n"  \
    "                 (one of them must be there); the sprite file's name by\n"    \
    "                 default\n"
