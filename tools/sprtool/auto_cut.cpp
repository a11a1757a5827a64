// sprtool auto: every separate object of a picture as a sprite.
#include <algorithm>
#include <climits>
#include <optional>
#include <sstream>

#include "formats/pixel_objects.h"
#include "sprtool/commands.h"
#include "sprtool/numbered_run.h"
#include "sprtool/picture_reading.h"
#include "sprtool/reading_order.h"
#include "sprtool/reports.h"

namespace {

constexpr const char* kName = "auto";
constexpr const char* kDescription =
    "Finds each group of non-zero pixels that touch, sideways or diagonally\n"
    "(after the conversion to 16 bits, so only pure black is background), and\n"
    "writes the box around each group as N.SPR, numbered from --first (0) in\n"
    "reading order, and prints the boxes. Reading order goes by rows, top to\n"
    "bottom, each left to right: a row is the topmost group not yet placed and\n"
    "every group whose vertical middle lies within that group's height.\n"
    "  --cells W,H    one sprite for each W x H cell of a grid from the top left,\n"
    "                 trimmed to its non-zero pixels (a tile with gaps stays one\n"
    "                 sprite); empty cells are left out\n"
    "  --join N       also join groups with at most N pixels of background\n"
    "                 between them (a detached hat, a shadow); without it only\n"
    "                 touching pixels join\n"
    "  --min-size N   leave out groups of fewer than N pixels (1), after joining\n"
    "  --run, --555   run form, Rgb555 layout (raw form, Rgb565 otherwise)\n"
    "  --dir DIR      write into DIR, made with its parents if need be (the\n"
    "                 working folder otherwise)\n"
    "  --force        overwrite existing sprite files and the PNG beside an atlas\n" ATLAS_HELP
    "  --tags rows    each row an animation in the atlas, named by\n"
    "  --tag-name P   P with {n} the row number (row_{n})\n" PICTURE_HELP;

using Group = PixelObject;

// The groups of the picture's non-zero pixels with at most `distance`
// pixels of background between them, across, down or diagonally, and
// chains of such: the pixels, not the boxes, are measured, so a join
// never reaches past them (boxes joined and measured again grew until most
// of a tile sheet was one sprite). Each pixel stands for the square of
// distance + 1 pixels from it to the right and down; two pixels are that
// near exactly when their squares touch, so the groups are the touching
// squares' groups, taking only the picture's own pixels. Found a row at a
// time, as runs of squares joined to the runs above them, holding two rows.
std::vector<Group> nearGroups(const Picture& picture, int distance) {
    const int width = picture.width;
    struct Run {
        int left, right, part;
    };
    std::vector<Group> parts;  // a box with no pixels yet is empty (left > right)
    std::vector<int> parent;
    const auto root = [&](int i) {
        while (parent[std::size_t(i)] != i) i = parent[std::size_t(i)] = parent[std::size_t(parent[std::size_t(i)])];
        return i;
    };
    const auto unite = [&](int a, int b) {
        a = root(a), b = root(b);
        if (a == b) return a;
        if (a > b) std::swap(a, b);
        Group& into = parts[std::size_t(a)];
        const Group& from = parts[std::size_t(b)];
        into = Group{std::min(into.left, from.left), std::min(into.top, from.top), std::max(into.right, from.right),
                     std::max(into.bottom, from.bottom), into.pixels + from.pixels};
        parent[std::size_t(b)] = a;
        return a;
    };
    // The last row a square covers each column in: the columns a pixel's
    // square reaches are found along its row first.
    std::vector<long> lastRow(std::size_t(width), -long{distance} - 2);
    std::vector<Run> above, runs;
    for (int y = 0; y < picture.height; ++y) {
        const Pixel16* row = picture.pixels.data() + std::size_t(y) * std::size_t(width);
        long lastPixel = -long{distance} - 1;
        for (int x = 0; x < width; ++x) {
            if (row[x] != 0) lastPixel = x;
            if (x - lastPixel <= distance) lastRow[std::size_t(x)] = y;
        }
        runs.clear();
        std::size_t next = 0;  // the first run above that may still touch
        for (int x = 0; x < width;) {
            if (y - lastRow[std::size_t(x)] > distance) {
                ++x;
                continue;
            }
            Run run{x, x, -1};
            while (run.right + 1 < width && y - lastRow[std::size_t(run.right) + 1] <= distance) ++run.right;
            while (next < above.size() && above[next].right + 1 < run.left) ++next;
            for (std::size_t a = next; a < above.size() && above[a].left <= run.right + 1; ++a)
                run.part = run.part < 0 ? root(above[a].part) : unite(run.part, above[a].part);
            if (run.part < 0) {
                run.part = int(parts.size());
                parts.push_back(Group{INT_MAX, INT_MAX, -1, -1, 0});
                parent.push_back(run.part);
            }
            for (int px = run.left; px <= run.right; ++px)
                if (row[px] != 0) {
                    Group& g = parts[std::size_t(root(run.part))];
                    g = Group{std::min(g.left, px), std::min(g.top, y), std::max(g.right, px), std::max(g.bottom, y),
                              g.pixels + 1};
                }
            runs.push_back(run);
            x = run.right + 1;
        }
        std::swap(above, runs);
    }
    std::vector<Group> groups;
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (parent[i] == int(i) && parts[i].pixels > 0) groups.push_back(parts[i]);
    return groups;
}

// --cells W,H: each cell of the grid one sprite, trimmed to its non-zero
// pixels, so that a tile with gaps inside stays whole; empty cells left out.
std::vector<OrderedObject> cellObjects(const Picture& picture, int cellWidth, int cellHeight) {
    std::vector<OrderedObject> found;
    int row = 0;
    for (long y = 0; y < picture.height; y += cellHeight, ++row)
        for (long x = 0; x < picture.width; x += cellWidth) {
            PixelObject bounds;
            if (nonZeroBounds(picture.pixels.data(), picture.width, picture.height, int(x), int(y),
                              int(x) + cellWidth - 1, int(y) + cellHeight - 1, bounds))
                found.push_back({bounds, row});
        }
    return found;
}

// The message of a picture with more objects than one run writes.
int tooManyObjects(const std::string& name, std::size_t count, std::ostream& err) {
    return fileError(err, name,
                     "holds " + std::to_string(count) + " objects, more than the " +
                         std::to_string(kMostNumberedFiles) +
                         " sprite files one run writes; --min-size N leaves out the small ones");
}

NumberedBox boxOf(const OrderedObject& found) {
    const PixelObject& g = found.object;
    NumberedBox box{g.left, g.top, g.right - g.left + 1, g.bottom - g.top + 1};
    box.row = found.row;
    return box;
}

// The files written while the picture is still read, at most: past them,
// or once the objects so far foretell more than half of what one run
// writes, the boxes wait for the last row. A picture of more objects than
// a run writes then costs few files, made aside and taken back.
constexpr std::size_t kWrittenWhileReading = 65536;

bool writtenWhileReading(std::size_t written, std::size_t found, int rowsSeen, int height) {
    return written <= kWrittenWhileReading &&
           static_cast<unsigned long long>(found) * static_cast<unsigned long long>(height) <=
               static_cast<unsigned long long>(kMostNumberedFiles / 2) * static_cast<unsigned long long>(rowsSeen);
}

// The objects of touching pixels, each written as soon as the scan has
// settled its row, while the rest of the picture is still decoded: the
// writers start on the first row of objects, not after the last pixel.
// The picture is kept whole, as the boxes are cut from it. What the run
// says goes out in the order of a run that reads the picture first.
int cutAsScanned(const std::string& name, const PictureOptions& pictureOptions, const NumberedRunOptions& runOptions,
                 int minSize, std::ostream& out, std::ostream& err) {
    Picture picture;
    std::optional<ObjectScan> scan;
    ReadingOrder order;
    std::vector<NumberedBox> waiting;  // boxes written once the count is known
    NumberedSpriteRun run;
    std::ostringstream runSaid;  // what opening the run said, told once the picture is read
    bool opened = false, holdBack = false;
    int code = kExitOk;
    std::size_t count = 0, written = 0;  // objects of --min-size found, and handed on
    const auto write = [&](const NumberedBox& box) {
        run.add(box, cutBox(picture, box.x, box.y, box.width, box.height));
    };
    const auto handOn = [&](int frontier) {
        // Objects smaller than --min-size are placed too, as they shape the
        // rows. Past the most a run writes, objects are only counted, for
        // the message: the run is refused, and holds no more of them.
        for (const FoundObject& f : scan->takeFinished()) {
            if (f.object.pixels >= minSize) ++count;
            if (count <= kMostNumberedFiles) order.add(f.object, f.firstX);
        }
        if (count > kMostNumberedFiles) return;
        order.settle(frontier, [&](const OrderedObject& found) {
            if (found.object.pixels < minSize || code != kExitOk) return;
            if (!opened) {
                opened = true;
                if ((code = run.open(name, picture.type, kCountUnknown, runOptions, runSaid)) != kExitOk) return;
                // Where the count could bring a clash, which would take
                // back every file written, the files wait for the count.
                holdBack = !run.clashesCannotStop();
            }
            ++written;
            if (!holdBack && waiting.empty() && writtenWhileReading(written, count, scan->rowsSeen(), picture.height))
                write(boxOf(found));
            else
                waiting.push_back(boxOf(found));
        });
    };
    PictureRows reader;
    reader.begin = [&](int width, int height, const std::string& type) {
        picture.width = width, picture.height = height, picture.type = type;
        picture.pixels.assign(std::size_t(width) * std::size_t(height), 0);
        scan.emplace(width);
        return true;
    };
    reader.row = [&](int y, const Pixel16* row) {
        Pixel16* kept = picture.pixels.data() + std::size_t(y) * std::size_t(picture.width);
        std::copy_n(row, picture.width, kept);
        scan->addRow(kept);
        // No object to come starts above a growing one, nor above the next row.
        handOn(std::min(scan->growingTop(), y + 1));
        return true;
    };
    if (!readPictureRows(name, pictureOptions, reader, err)) return kExitFileError;
    scan->finish();
    handOn(INT_MAX);
    err << runSaid.str();
    if (code != kExitOk) return code;
    if (count == 0) {
        out << "no objects found\n";
        return kExitOk;
    }
    if (count > kMostNumberedFiles) return tooManyObjects(name, count, err);
    if (const int known = run.knowCount(count, err); known != kExitOk) return known;
    for (const NumberedBox& box : waiting) write(box);
    return run.close(picture.width, picture.height, &picture, out, err);
}

int run(const ParsedArgs& args, std::ostream& out, std::ostream& err) {
    if (args.positional.size() != 1) return usageError(err, "auto takes one picture", kName);
    int minSize = 1, join = -1;
    PictureOptions pictureOptions;
    NumberedRunOptions runOptions;
    for (const std::string& problem :
         {readNumberOption(args, "--min-size", 0, 32767, minSize), readNumberOption(args, "--join", 0, 32767, join),
          readPictureOptions(args, pictureOptions), readSpriteOptions(args, runOptions.sprite),
          readAtlasOptions(args, runOptions.atlas), readBatchOptions(args, runOptions.batch)})
        if (!problem.empty()) return usageError(err, problem, kName);
    runOptions.picture = pictureOptions;
    std::optional<std::pair<int, int>> cells;
    if (args.value("--cells") != nullptr && args.value("--join") != nullptr)
        return usageError(err, "--join does not go with --cells: a cell is one sprite however far apart its pixels are",
                          kName);
    if (const std::string* text = args.value("--cells")) {
        cells = parsePair(*text);
        if (!cells || cells->first < 1 || cells->second < 1 || cells->first > 32767 || cells->second > 32767)
            return usageError(err, "--cells takes W,H of whole numbers from 1 to 32767", kName);
    }
    if (!cells && join <= 0) return cutAsScanned(args.positional[0], pictureOptions, runOptions, minSize, out, err);
    Picture picture;
    if (!readPicture(args.positional[0], pictureOptions, picture, err)) return kExitFileError;
    const std::vector<OrderedObject> ordered =
        cells ? cellObjects(picture, cells->first, cells->second) : inReadingOrder(nearGroups(picture, join));
    std::vector<NumberedBox> boxes;
    for (const OrderedObject& found : ordered)
        if (found.object.pixels >= minSize) boxes.push_back(boxOf(found));
    if (boxes.empty()) {
        out << "no objects found\n";
        return kExitOk;
    }
    if (boxes.size() > kMostNumberedFiles) return tooManyObjects(args.positional[0], boxes.size(), err);
    return writeNumberedSprites(args.positional[0], picture, boxes, runOptions, out, err);
}

}  // namespace

const Command kAutoCommand = {"auto",
                              "PICTURE",
                              "auto PICTURE [options]                                every separate object as a sprite",
                              kDescription,
                              withNumberedRunOptions({{"--cells", "W,H"}, {"--join", "N"}, {"--min-size", "N"}}),
                              run};
