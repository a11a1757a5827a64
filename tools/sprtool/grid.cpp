// sprtool grid: a picture cut into equal cells, row by row.
#include <algorithm>

#include "formats/pixel_objects.h"
#include "sprtool/commands.h"
#include "sprtool/tool_io.h"

namespace {

constexpr const char* kHelp =
    "usage: sprtool grid PICTURE CELL_W CELL_H [--offset X,Y] [--gap X,Y] [--first N]\n"
    "                    [--skip-empty] [--trim] [--run] [--555] [--dir DIR] [--force]\n"
    "Cuts PICTURE into CELL_W x CELL_H cells, row by row from the top left, and\n"
    "writes each as N.SPR, numbered from --first (0), printing one line a file.\n"
    "  --offset X,Y   where the first cell starts (0,0)\n"
    "  --gap X,Y      pixels between cells across and down (0,0)\n"
    "  --skip-empty   leave out cells whose pixels are all 0 (black)\n"
    "  --trim         shrink each cell to the box of its non-zero pixels; an\n"
    "                 empty cell then becomes a 0 x 0 sprite\n"
    "  --run, --555   run form, Rgb555 layout (raw form, Rgb565 otherwise)\n"
    "  --dir DIR      write into DIR, made with its parents if need be (the\n"
    "                 working folder otherwise)\n"
    "  --force        overwrite existing sprite files; without it nothing is\n"
    "                 written when any would be overwritten\n"
    "  --partial      keep the cells at the right and bottom edges that the\n"
    "                 picture cuts short, smaller (as ImageMagick's -crop does)\n" ATLAS_HELP
    "  --tags rows    each row of cells an animation in the atlas (Pixi's\n"
    "                 animations, Aseprite's meta.frameTags), named by\n"
    "  --tag-name P   P with {n} the row number (row_{n})\n"
    "The editor's F1 reaches sprite numbers up to 100; a warning says when a\n"
    "number passes it.\n" PICTURE_HELP;

int run(const ParsedArgs& args, std::ostream& out, std::ostream& err) {
    if (args.positional.size() != 3) return usageError(err, "grid takes three arguments", kHelp);
    const auto cellWidth = parseInt(args.positional[1]), cellHeight = parseInt(args.positional[2]);
    if (!cellWidth || !cellHeight || *cellWidth < 1 || *cellHeight < 1 || *cellWidth > 32767 || *cellHeight > 32767)
        return usageError(err, "CELL_W and CELL_H must be whole numbers from 1 to 32767", kHelp);
    std::pair<int, int> offset{0, 0}, gap{0, 0};
    for (auto [option, target] : {std::pair{"--offset", &offset}, std::pair{"--gap", &gap}}) {
        if (const std::string* text = args.value(option)) {
            const auto pair = parsePair(*text);
            if (!pair || pair->first < 0 || pair->second < 0)
                return usageError(err, std::string(option) + " takes X,Y of whole numbers 0 or more", kHelp);
            *target = *pair;
        }
    }
    int first = 0;
    if (const std::string* text = args.value("--first")) {
        const auto n = parseInt(*text);
        if (!n || *n < 0 || *n > 32767) return usageError(err, "--first takes a number from 0 to 32767", kHelp);
        first = *n;
    }

    Picture picture;
    if (!readPicture(args.positional[0], args, picture, err)) return kExitFileError;
    std::vector<NumberedBox> boxes;
    // Steps in long: a cell of 32767 and a gap of the largest int still add up.
    const long stepX = long{*cellWidth} + gap.first, stepY = long{*cellHeight} + gap.second;
    // With --partial the cells at the right and bottom edges are kept,
    // smaller; otherwise only whole cells are, and what no cell covers is
    // said.
    const bool partial = args.has("--partial");
    const long lastX = partial ? picture.width - 1 : picture.width - *cellWidth;
    const long lastY = partial ? picture.height - 1 : picture.height - *cellHeight;
    long coveredRight = 0, coveredBottom = 0;
    int row = 0;
    for (long y = offset.second; y <= lastY; y += stepY, ++row)
        for (long x = offset.first; x <= lastX; x += stepX) {
            const int w = int(std::min<long>(*cellWidth, picture.width - x));
            const int h = int(std::min<long>(*cellHeight, picture.height - y));
            coveredRight = std::max(coveredRight, x + w), coveredBottom = std::max(coveredBottom, y + h);
            NumberedBox box{int(x), int(y), w, h};
            PixelObject found;
            const bool any = nonZeroBounds(picture.pixels.data(), picture.width, picture.height, int(x), int(y),
                                           int(x) + box.width - 1, int(y) + box.height - 1, found);
            if (!any && args.has("--skip-empty")) continue;
            if (args.has("--trim")) {
                const NumberedBox cell = box;
                box =
                    any ? NumberedBox{found.left, found.top, found.right - found.left + 1, found.bottom - found.top + 1}
                        : NumberedBox{box.x, box.y, 0, 0};
                box.cell = cell.cell;
            }
            box.row = row;
            boxes.push_back(box);
        }
    if (!boxes.empty() && (coveredRight < picture.width || coveredBottom < picture.height))
        err << "sprtool: " << args.positional[0] << ": " << picture.width - coveredRight << " columns at the right and "
            << picture.height - coveredBottom << " rows at the bottom lie in no whole cell (--partial keeps the edge "
            << "cells)\n";
    if (boxes.empty() && !args.has("--skip-empty"))
        return usageError(err,
                          "no " + std::to_string(*cellWidth) + " x " + std::to_string(*cellHeight) + " cell fits the " +
                              std::to_string(picture.width) + " x " + std::to_string(picture.height) + " picture",
                          kHelp);
    return writeNumberedSprites(args.positional[0], picture, boxes, first, args, out, err);
}

}  // namespace

const Command kGridCommand = {
    "grid",
    "grid PICTURE CELL_W CELL_H [options]                  a sheet of equal cells as sprites",
    kHelp,
    {{"--skip-empty", "--trim", "--run", "--555", "--force", "--black-transparent", "--partial"},
     {"--offset", "--gap", "--first", "--dir", "--key", "--alpha", "--json", "--json-layout", "--name", "--tags",
      "--tag-name"}},
    run};
