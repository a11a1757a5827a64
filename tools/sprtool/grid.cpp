// sprtool grid: a picture cut into equal cells, row by row.
#include <algorithm>
#include <vector>

#include "formats/pixel_objects.h"
#include "sprtool/commands.h"
#include "sprtool/numbered_run.h"
#include "sprtool/picture_reading.h"
#include "sprtool/reports.h"

namespace {

// Turns the arguments into a grid of cell positions and streams the picture through it. The begin
// callback works out where cells start, refuses impossible or oversized grids and opens the
// NumberedSpriteRun; the row callback gathers rows in `band` and calls cutBand when a row of cells
// is complete; cutBand passes each kept cell to run.add. The callbacks share their state through
// locals captured by reference, with nextRow marking the row of cells being gathered. The run has
// to be opened before cells are added, and it is closed only after a successful read.
constexpr const char* kName = "grid";
constexpr const char* kDescription =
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
    "  --force        overwrite existing sprite files and the PNG beside an\n"
    "                 atlas; without it nothing is written when any would be\n"
    "                 overwritten (a PNG with the same bytes may stay)\n"
    "  --partial      keep the cells at the right and bottom edges that the\n"
    "                 picture cuts short, smaller (as ImageMagick's -crop does)\n" ATLAS_HELP
    "  --tags rows    each row of cells an animation in the atlas (Pixi's\n"
    "                 animations, Aseprite's meta.frameTags), named by\n"
    "  --tag-name P   P with {n} the row number (row_{n})\n"
    "The editor's F1 reaches sprite numbers up to 100; a warning says when a\n"
    "number passes it.\n" PICTURE_HELP;

int run(const ParsedArgs& args, std::ostream& out, std::ostream& err) {
    if (args.positional.size() != 3) return usageError(err, "grid takes three arguments", kName);
    const auto cellWidth = parseInt(args.positional[1]), cellHeight = parseInt(args.positional[2]);
    if (!cellWidth || !cellHeight || *cellWidth < 1 || *cellHeight < 1 || *cellWidth > 32767 || *cellHeight > 32767)
        return usageError(err, "CELL_W and CELL_H must be whole numbers from 1 to 32767", kName);
    std::pair<int, int> offset{0, 0}, gap{0, 0};
    // Each target points at the local pair itself, so a parsed value lands in offset or gap; an
    // option not given leaves its 0,0.
    for (auto [option, target] : {std::pair{"--offset", &offset}, std::pair{"--gap", &gap}}) {
        if (const std::string* text = args.value(option)) {
            const auto pair = parsePair(*text);
            if (!pair || pair->first < 0 || pair->second < 0)
                return usageError(err, std::string(option) + " takes X,Y of whole numbers 0 or more", kName);
            *target = *pair;
        }
    }
    PictureOptions pictureOptions;
    NumberedRunOptions runOptions;
    for (const std::string& problem :
         {readPictureOptions(args, pictureOptions), readSpriteOptions(args, runOptions.sprite),
          readAtlasOptions(args, runOptions.atlas), readBatchOptions(args, runOptions.batch)})
        if (!problem.empty()) return usageError(err, problem, kName);
    runOptions.picture = pictureOptions;

    // The picture is read a band of rows at a time, one row of cells to a
    // band: each band's cells are cut and handed to the writers while the
    // next is decoded, so the whole picture is held only when an atlas must
    // write it beside itself.
    const std::string& name = args.positional[0];
    const long stepX = long{*cellWidth} + gap.first, stepY = long{*cellHeight} + gap.second;
    const bool partial = args.has("--partial");
    int width = 0, height = 0, code = kExitOk;
    std::string type;
    std::vector<long> columnsX, rowsY;  // where each column and row of cells starts
    std::vector<Pixel16> band;
    Picture whole;
    bool keepWhole = false;
    std::size_t nextRow = 0;
    NumberedSpriteRun run;
    // These read width and height by reference, so they mean nothing until begin has set both.
    // Without --partial the minimum is always the full cell, because no start lies past lastX or
    // lastY.
    const auto cellHeightAt = [&](long y) { return int(std::min<long>(*cellHeight, height - y)); };
    const auto cellWidthAt = [&](long x) { return int(std::min<long>(*cellWidth, width - x)); };

    PictureRows reader;
    reader.begin = [&](int pictureWidth, int pictureHeight, const std::string& pictureType) {
        width = pictureWidth, height = pictureHeight, type = pictureType;
        // With --partial the cells at the right and bottom edges are kept,
        // smaller; otherwise only whole cells are, and what no cell covers
        // is said. Steps in long: a cell of 32767 and a large gap still add up.
        const long lastX = partial ? width - 1 : width - *cellWidth,
                   lastY = partial ? height - 1 : height - *cellHeight;
        // Take a picture 110 wide, cells of 32 and a gap of 2: lastX is 78 and the step 34, so
        // cells start at 0, 34 and 68. `right` below is then 68 + 32 + 2 = 102, and 8 columns are
        // reported. With --partial lastX is 109, and a fourth cell starts at 102, 8 wide.
        for (long x = offset.first; x <= lastX; x += stepX) columnsX.push_back(x);
        for (long y = offset.second; y <= lastY; y += stepY) rowsY.push_back(y);
        if (columnsX.empty() || rowsY.empty()) {
            // If either direction has no cell, both lists are emptied, so the count is 0 and the
            // row callback finds nothing to cut. Under --skip-empty this is no error: the run is
            // still opened, for 0 cells.
            columnsX.clear(), rowsY.clear();
            if (!args.has("--skip-empty")) {
                code = usageError(err,
                                  "no " + std::to_string(*cellWidth) + " x " + std::to_string(*cellHeight) +
                                      " cell fits the " + std::to_string(width) + " x " + std::to_string(height) +
                                      " picture",
                                  kName);
                return false;
            }
        } else {
            // What lies past the last cell, less the gap that would come
            // after it anyway.
            const long right = columnsX.back() + cellWidthAt(columnsX.back()) + gap.first;
            const long bottom = rowsY.back() + cellHeightAt(rowsY.back()) + gap.second;
            if (right < width || bottom < height) {
                std::ostream& line = warningAbout(err, name);
                // One side may fall short while the other is fully covered, gap included; the
                // clamp shows 0 for that other side instead of a negative number.
                line << std::max(0L, width - right) << " columns at the right and " << std::max(0L, height - bottom)
                     << " rows at the bottom lie in no whole cell (--partial keeps the edge cells)\n";
            }
        }
        // Refused before a pixel is decoded: the cells the arguments make,
        // not what they hold, are what --skip-empty would look through.
        if (const std::size_t cells = columnsX.size() * rowsY.size(); cells > kMostNumberedFiles) {
            code = usageError(err,
                              std::to_string(*cellWidth) + " x " + std::to_string(*cellHeight) + " cells of the " +
                                  std::to_string(width) + " x " + std::to_string(height) + " picture are " +
                                  std::to_string(cells) + ", more than the " + std::to_string(kMostNumberedFiles) +
                                  " sprite files one run writes; take larger cells",
                              kName);
            return false;
        }
        // The count is an upper bound, since cells that --skip-empty leaves out later are
        // included. A code other than kExitOk ends the reading and becomes the command's result.
        code = run.open(name, type, columnsX.size() * rowsY.size(), runOptions, err);
        if (code != kExitOk) return false;
        keepWhole = run.atlasNeedsPicture();
        if (keepWhole) {
            whole.width = width, whole.height = height, whole.type = type;
            whole.pixels.assign(std::size_t(width) * std::size_t(height), 0);
        }
        // The band is as tall as the cells the picture holds, never taller
        // than the picture.
        band.assign(std::size_t(width) * std::size_t(std::min(*cellHeight, height)), 0);
        return true;
    };
    // The cells of one band, whose rows start at picture row `top`. Their
    // visible pixels are looked for only when an option needs them.
    const bool trim = args.has("--trim"), skipEmpty = args.has("--skip-empty");
    // `top` is a picture row, while the band is indexed from 0. A last cell cut short leaves older
    // rows below it in the band, so nothing here may look past `rows`.
    const auto cutBand = [&](long top, int rows) {
        for (const long x : columnsX) {
            NumberedBox box{int(x), int(top), cellWidthAt(x), rows};
            PixelObject found;
            // The corners passed are inclusive, hence the - 1. The result has picture columns but
            // band rows, as the band is as wide as the picture. When neither option is given `any`
            // stays false, which the code below then never consults.
            const bool any = (trim || skipEmpty) && nonZeroBounds(band.data(), width, rows, int(x), 0,
                                                                  int(x) + box.width - 1, rows - 1, found);
            // Comes before the trimming, so with both options an empty cell is left out rather
            // than written as 0 x 0.
            if (!any && skipEmpty) continue;
            int left = box.x, up = 0;
            if (trim) {
                const NumberedBox cell = box;
                // For a cell at (64, 32) whose non-zero pixels span columns 70 to 79 and band rows
                // 3 to 12, the box becomes (70, 35), 10 x 10, and the copy starts at left 70, up
                // 3.
                box = any ? NumberedBox{found.left, int(top) + found.top, found.right - found.left + 1,
                                        found.bottom - found.top + 1}
                          : NumberedBox{box.x, box.y, 0, 0};
                // The box was built anew, so `cell` is carried over from the untrimmed one. `row`
                // is set after the trimming for the same reason.
                box.cell = cell.cell;
                left = box.x, up = box.y - int(top);
            }
            box.row = int(nextRow);
            // Each cell gets its own copy, because the band is overwritten by the next row of
            // cells. For a 0 x 0 box the vector is empty and the loop does not run, but the cell
            // is still added.
            std::vector<Pixel16> pixels(std::size_t(box.width) * std::size_t(box.height));
            for (int r = 0; r < box.height; ++r)
                std::copy_n(band.data() + std::size_t(up + r) * std::size_t(width) + std::size_t(left), box.width,
                            pixels.data() + std::size_t(r) * std::size_t(box.width));
            run.add(box, std::move(pixels));
        }
    };
    reader.row = [&](int y, const Pixel16* pixels) {
        if (keepWhole) std::copy_n(pixels, width, whole.pixels.data() + std::size_t(y) * std::size_t(width));
        if (nextRow < rowsY.size()) {
            const long top = rowsY[nextRow];
            const int rows = cellHeightAt(top);
            // Rows above the offset or inside a gap match no cell and are dropped. With cells 16
            // high and a gap of 2, rows 0 to 15 fill the band, row 15 triggers the cut, 16 and 17
            // are passed over, and 18 starts the next band.
            if (y >= top && y < top + rows) {
                std::copy_n(pixels, width, band.data() + std::size_t(y - top) * std::size_t(width));
                // cutBand numbers its boxes with nextRow, so the increment has to come after the
                // call.
                if (y == top + rows - 1) cutBand(top, rows), ++nextRow;
            }
        }
        // Reading can end after the last row of cells, unless an atlas needs the whole picture;
        // then every row must be taken.
        return keepWhole || nextRow < rowsY.size();
    };
    // If begin refused the picture, `code` already holds the reason; when it is still kExitOk, the
    // reading itself failed.
    if (!readPictureRows(name, pictureOptions, reader, err)) return code != kExitOk ? code : kExitFileError;
    return run.close(width, height, keepWhole ? &whole : nullptr, out, err);
}

}  // namespace

// Lists just the options that run looks up by name; those read through the shared option readers
// are left to withNumberedRunOptions.
const Command kGridCommand = {"grid",
                              "PICTURE CELL_W CELL_H",
                              "grid PICTURE CELL_W CELL_H [options]                  a sheet of equal cells as sprites",
                              kDescription,
                              withNumberedRunOptions({{"--offset", "X,Y"},
                                                      {"--gap", "X,Y"},
                                                      {"--skip-empty", nullptr},
                                                      {"--trim", nullptr},
                                                      {"--partial", nullptr}}),
                              run};
