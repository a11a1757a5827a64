#pragma once
// One run of numbered sprite files "N.SPR" into a folder, as grid and auto
// write them: the folder made and read once, every output named and checked
// before a file is written (none over the picture or another output, none
// over an existing file unasked), the files encoded and written on the
// machine's cores while the picture is still read, and all of them landed
// together at the end, or none: a run that fails leaves the folders as
// they were. One line is printed per file in their order, and with --json
// an atlas of them is written too.
#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "formats/file_io.h"
#include "formats/limits.h"
#include "formats/staged_files.h"
#include "sprtool/commands.h"
#include "sprtool/options.h"
#include "sprtool/output_plan.h"
#include "sprtool/picture_reading.h"
#include "sprtool/sprite_writer.h"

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
    "  --atlas-pixels picture|sprites   what the atlas image shows: the\n"         \
    "                 picture's own colours and alpha (picture, the default:\n"    \
    "                 a PNG itself, or a PNG of the picture beside FILE) or\n"     \
    "                 the sprites' 16-bit look, transparent where they are 0\n"    \
    "                 (sprites); meta.format says which\n"                         \
    "  --name PATTERN frame names: {n} the sprite's number, {n:03} zero-padded\n"  \
    "                 (one of them must be there); the sprite file's name by\n"    \
    "                 default\n"

// A command's own options followed by those every numbered run reads
// (--first, the form and layout, --dir, --force, the atlas's and the
// picture's), for its table.
std::vector<CommandOption> withNumberedRunOptions(std::vector<CommandOption> own);

struct NumberedRunOptions {
    BatchOptions batch;
    AtlasOptions atlas;
    SpriteOptions sprite;    // the form written and the pixel layout
    PictureOptions picture;  // how the picture's pixels became the sprites'
};

// The most files one run writes: the largest picture (8192 x 8192) cut into
// tiles of 8 x 8, the smallest a sheet is drawn in. A run is refused beyond
// it before it names any file.
constexpr std::size_t kMostNumberedFiles = kLargestPicturePixels / 64;

// What open is told when the run learns how many files it writes only as
// it goes: the names that need the count are checked by close.
constexpr std::size_t kCountUnknown = ~std::size_t{0};

class NumberedSpriteRun {
public:
    // Checks everything that can be checked before a file is written, for
    // at most `mostFiles` files (kMostNumberedFiles), of a picture of this
    // kind (or kCountUnknown). The cost is the folder's names and the few
    // other files, never one per file the run might write. An exit code.
    int open(const std::string& pictureName, const std::string& pictureType, std::size_t mostFiles,
             const NumberedRunOptions& options, std::ostream& err);
    // The next file: `pixels` is the box, row-major.
    void add(const NumberedBox& box, std::vector<Pixel16> pixels);
    // Waits for every file, writes the atlas (of a picture of this size;
    // `whole` is the picture itself, which an atlas of a picture that is no
    // PNG writes beside it), lands everything and prints the files. An exit
    // code.
    int close(int pictureWidth, int pictureHeight, const Picture* whole, std::ostream& out, std::ostream& err);
    // True when close needs the whole picture.
    bool atlasNeedsPicture() const { return !pngBeside_.empty(); }
    // For a run opened without its count: true when no count could make a
    // name clash (no numbered file in the folder it could reach unasked, no
    // other file under a number), so that files can be written before the
    // count is known without being taken back for a clash.
    bool clashesCannotStop() const { return clashesCannotStop_; }
    // The count of a run opened without it, once known: the names that
    // need it are checked now (close does it otherwise). An exit code.
    int knowCount(std::size_t count, std::ostream& err);

private:
    std::string targetOf(std::size_t index) const;  // resolved in the folder as open read it
    // The sprites' names against the folder and the other files, for a run
    // of `count` files. An exit code.
    int checkNames(std::size_t count, std::ostream& err) const;

    std::string pictureName_, pictureType_, pngBeside_;
    NumberedRunOptions options_;
    std::size_t mostFiles_ = 0;
    bool countKnown_ = true;
    bool clashesCannotStop_ = true;
    std::vector<std::string> others_;  // files beside the sprites written, but the atlas
    FolderListing listing_;            // the folder as open read it, to name each file as it comes
    std::vector<NumberedBox> boxes_;
    MadeFolders folders_;
    StagedFiles staged_;
    bool folderAside_ = false;  // --dir is made on the side and lands whole
    std::unique_ptr<SpriteWriterPool> pool_;
};

// The whole picture's boxes at once, for commands that have them all.
int writeNumberedSprites(const std::string& pictureName, const Picture& picture, const std::vector<NumberedBox>& boxes,
                         const NumberedRunOptions& options, std::ostream& out, std::ostream& err);
