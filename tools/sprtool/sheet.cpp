// sprtool sheet: a contact sheet of sprite files, each on a checkerboard
// under its file name.
#include <algorithm>
#include <cmath>

#include "formats/file_io_parts.h"
#include "sprtool/commands.h"
#include "sprtool/image_files.h"
#include "sprtool/output_plan.h"
#include "sprtool/reports.h"
#include "sprtool/sprite_pixels.h"
#include "sprtool/tool_files.h"

namespace {

constexpr const char* kName = "sheet";
constexpr const char* kDescription =
    "Draws the sprite files side by side on a checkerboard (so transparent\n"
    "pixels show), each labelled with its file name and size, into OUT.png, in\n"
    "the order of their names as a person reads them (2 before 10).\n"
    "  -o OUT.png     the sheet (- for standard output)\n"
    "  --raw, --run   read the files in that form; without either, each in the\n"
    "                 one form that reads it exactly (as info tells)\n"
    "  --555          the Rgb555 layout; Rgb565 otherwise\n"
    "  --columns N    sprites a row (about the square root of their number)\n"
    "  --scale N      each sprite pixel drawn N x N (1 to 8); by default the\n"
    "                 largest scale up to 4 that keeps the sheet within 2048\n"
    "                 pixels wide. Labels keep their size.\n"
    "Files that cannot be read are named on stderr and left out; the exit code\n"
    "is then 1.\n";

// Padding, label size and checkerboard squares are in sheet pixels and do not grow with the scale.
constexpr int kPad = 6;
constexpr int kLabelSize = 12;
constexpr int kSquare = 8;
// Bounds the drawing buffer: at 4 bytes a pixel it stays within 400 MB.
constexpr long kMaxSheetPixels = 100'000'000;
constexpr int kMaxAutoScale = 4, kMaxScale = 8, kAutoScaleWidth = 2048;

// A sprite's size and label; its pixels are read again when it is drawn,
// so that the sheet's size is known, and refused when too large, before
// more than one sprite's pixels are held.
struct Entry {
    std::string path;
    std::string label;
    // Both 0 when the sprite has no pixels: its cell then shows the label alone.
    int spriteWidth = 0, spriteHeight = 0;
    // Rendered once in the first pass, because the cell's size depends on it, and kept for
    // drawing.
    image_files::Coverage text;
    int width = 0, height = 0;  // the whole cell
};

std::string baseName(const std::string& path) { return file_io_parts::splitPath(path).base; }

// Paints an opaque rectangle. Nothing is clipped, so the caller must keep it inside the sheet.
void fill(image_files::RgbaImage& sheet, int x0, int y0, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            uint8_t* p = &sheet.rgba[(std::size_t(y) * std::size_t(sheet.width) + std::size_t(x)) * 4];
            p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
        }
}

// Works in two passes over the files. The first reads each sprite for its size and label; the
// cells are then laid out and the sheet's size checked; the second reads the sprites again, one at
// a time, and draws them. A sprite that fails in either pass only turns the exit code into a file
// error, and the sheet is still made from the others.
int run(const ParsedArgs& args, std::ostream& out, std::ostream& err) {
    const std::string* output = args.value("-o");
    if (output == nullptr) return usageError(err, "sheet needs -o OUT.png", kName);
    if (args.positional.empty()) return usageError(err, "sheet needs at least one sprite file", kName);
    // Rounded up, so the sheet tends to be at least as many cells wide as high: 10 files give 4
    // columns and 3 rows.
    int columns = int(std::ceil(std::sqrt(double(args.positional.size()))));
    if (const std::string* text = args.value("--columns")) {
        const auto n = parseInt(*text);
        if (!n || *n < 1) return usageError(err, "--columns takes a number of 1 or more", kName);
        columns = *n;
    }

    // 0 can stand for "not given" because --scale accepts nothing below 1.
    int scale = 0;  // chosen below when not given
    if (const std::string* text = args.value("--scale")) {
        const auto n = parseInt(*text);
        if (!n || *n < 1 || *n > kMaxScale) return usageError(err, "--scale takes a number from 1 to 8", kName);
        scale = *n;
    }

    SpriteOptions options;
    if (const std::string problem = readSpriteOptions(args, options); !problem.empty())
        return usageError(err, problem, kName);
    if (output->empty()) return usageError(err, "-o must name a file (- for standard output)", kName);
    // Checked before any sprite is read, with the sheet as the output and the sprites as inputs.
    if (refuseClashes(RunFiles{args.positional, {*output}}, err)) return kExitFileError;
    std::vector<std::string> paths = args.positional;
    // Stable, so names that compare equal keep their order on the command line.
    std::stable_sort(paths.begin(), paths.end(), naturalLess);
    int code = kExitOk;
    std::vector<Entry> entries;
    for (const std::string& path : paths) {
        Entry e;
        SpriteImage sprite;
        if (!readSpriteFile(path, options, sprite, err)) {
            err << "sprtool: " << shownPath(path) << ": left out of the sheet\n";
            code = kExitFileError;
            continue;
        }
        e.path = path;
        // The label below still tells the size the sprite states, even when there are no pixels to
        // draw.
        e.spriteWidth = sprite.pixels.empty() ? 0 : sprite.width;
        e.spriteHeight = sprite.pixels.empty() ? 0 : sprite.height;
        std::string error;
        e.label = baseName(path) + "  " + std::to_string(sprite.width) + " x " + std::to_string(sprite.height);
        if (!image_files::renderLabel(e.label, kLabelSize, e.text, error)) return fileError(err, *output, error);
        entries.push_back(std::move(e));
    }
    if (entries.empty()) return fileError(err, *output, "no sprite to draw");
    // Files left out may leave fewer entries than columns; 10 files with only 2 readable would
    // otherwise keep 4 columns. The result is at least 1, since entries is not empty here, and the
    // layout divides by it.
    columns = std::min<int>(columns, int(entries.size()));

    // Cells as wide as their sprite at the scale, or their label; columns as
    // wide as their widest cell, rows as high as their highest.
    const auto layOut = [&](int s, std::vector<long>& columnX, std::vector<long>& rowY) {
        // Rounded up so that a last, partly filled row counts: 10 entries in 4 columns give (10 +
        // 3) / 4 = 3.
        const int rows = (int(entries.size()) + columns - 1) / columns;
        // Edges rather than widths: element c is where column c starts and the extra last element
        // is the total. Widths 112 and 60 give 0, 112, 172.
        columnX.assign(std::size_t(columns) + 1, 0);
        rowY.assign(std::size_t(rows) + 1, 0);
        std::vector<long> columnWidth(std::size_t(columns), 0), rowHeight(std::size_t(rows), 0);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            Entry& e = entries[i];
            const long w = long{e.spriteWidth} * s;
            const long h = long{e.spriteHeight} * s;
            // One pad on either side; downwards three: above the sprite, between it and its label,
            // and below the label. A 32 x 48 sprite at scale 2 with a 100 x 14 label takes 112 x
            // 128.
            e.width = int(std::max<long>(w, e.text.width) + 2 * kPad);
            e.height = int(h + e.text.height + 3 * kPad);
            long& cw = columnWidth[i % std::size_t(columns)];
            long& rh = rowHeight[i / std::size_t(columns)];
            cw = std::max<long>(cw, e.width), rh = std::max<long>(rh, e.height);
        }
        for (int c = 0; c < columns; ++c)
            columnX[std::size_t(c) + 1] = columnX[std::size_t(c)] + columnWidth[std::size_t(c)];
        for (int r = 0; r < rows; ++r) rowY[std::size_t(r) + 1] = rowY[std::size_t(r)] + rowHeight[std::size_t(r)];
    };
    std::vector<long> columnX, rowY;
    if (scale == 0) {
        // Tries 4, 3 and 2. If none fits, the loop ends with scale at 1, which is taken however
        // wide the sheet becomes.
        for (scale = kMaxAutoScale; scale > 1; --scale) {
            layOut(scale, columnX, rowY);
            if (columnX.back() <= kAutoScaleWidth) break;
        }
    }
    // Needed even after the search, which never lays out scale 1, and for a scale the user gave.
    layOut(scale, columnX, rowY);
    const long sheetWidth = std::max<long>(1, columnX.back()), sheetHeight = std::max<long>(1, rowY.back());
    // Tested before the buffer is allocated. The area and each side have their own limit: 20000 x
    // 6000 passes on its sides but is refused for its 120 million pixels.
    if (sheetWidth * sheetHeight > kMaxSheetPixels || sheetWidth > 32767 || sheetHeight > 32767)
        return fileError(err, *output,
                         "the sheet would be " + std::to_string(sheetWidth) + " x " + std::to_string(sheetHeight) +
                             " pixels; draw fewer sprites at once");

    image_files::RgbaImage sheet{int(sheetWidth), int(sheetHeight),
                                 std::vector<uint8_t>(std::size_t(sheetWidth * sheetHeight) * 4)};
    // Also sets every alpha to 255; the drawing below writes only the three colour bytes and
    // relies on that.
    fill(sheet, 0, 0, sheet.width, sheet.height, 48, 48, 52);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        // The sprite's top left corner, one pad inside its cell. The entry's column and row must
        // be found here just as layOut finds them.
        const int x0 = int(columnX[i % std::size_t(columns)]) + kPad, y0 = int(rowY[i / std::size_t(columns)]) + kPad;
        const int w = e.spriteWidth, h = e.spriteHeight;
        SpriteImage sprite;
        // The cell and the loops below use the size from the first pass, so a sprite that now has
        // another size is not drawn. Its label is skipped too. One changed at the same size is
        // drawn as it is now.
        if (w > 0 && (!readSpriteFile(e.path, options, sprite, err) || sprite.width != w || sprite.height != h)) {
            err << "sprtool: " << shownPath(e.path) << ": changed while the sheet was drawn; left blank\n";
            code = kExitFileError;
            continue;
        }
        for (int y = 0; y < h * scale; ++y)
            for (int x = 0; x < w * scale; ++x) {
                uint8_t* p = &sheet.rgba[(std::size_t(y0 + y) * std::size_t(sheet.width) + std::size_t(x0 + x)) * 4];
                // Integer division repeats each sprite pixel: at scale 3, x from 0 to 2 all read
                // sprite column 0.
                const Pixel16 v = sprite.pixels[std::size_t((y / scale) * w + x / scale)];
                // The value 0 is the transparent pixel, where the checkerboard shows.
                if (v != 0) {
                    expandPixel(options.format, v, p[0], p[1], p[2]);
                } else {
                    // Squares are counted from the sprite's own corner: x 8 to 15 in the top 8
                    // rows is the first dark one.
                    const uint8_t level = ((x / kSquare + y / kSquare) % 2 == 0) ? 204 : 153;
                    p[0] = p[1] = p[2] = level;
                }
            }
        // Placed under this sprite's own height, not the row's, so labels beside each other may
        // stand at different heights.
        const int textY = y0 + h * scale + kPad;
        for (int y = 0; y < e.text.height; ++y)
            for (int x = 0; x < e.text.width; ++x) {
                uint8_t* p = &sheet.rgba[(std::size_t(textY + y) * std::size_t(sheet.width) + std::size_t(x0 + x)) * 4];
                const unsigned a = e.text.alpha[std::size_t(y * e.text.width + x)];
                // Blends light grey over the background by the label's coverage: 0 leaves the
                // pixel as it is, 255 gives 240, and 128 over 48 gives 144.
                for (int c = 0; c < 3; ++c) p[c] = uint8_t((p[c] * (255 - a) + 240 * a) / 255);
            }
    }
    std::string error;
    std::vector<uint8_t> png;
    // Encoded whole in memory first, so a failure here leaves the output untouched.
    if (!image_files::encodePng(sheet, png, error)) return fileError(err, *output, error);
    // A sheet written without some of its sprites still returns the error code they set.
    return writeOutput(*output, png, out, err) ? code : kExitFileError;
}

}  // namespace

const Command kSheetCommand = {"sheet",
                               "SPRITE...",
                               "sheet SPRITE... -o OUT.png [options]                  a contact sheet of sprite files",
                               kDescription,
                               {{"-o", "OUT.png", true},
                                {"--raw", nullptr, false, true},
                                {"--run", nullptr},
                                {"--555", nullptr},
                                {"--columns", "N"},
                                {"--scale", "N"}},
                               run};
