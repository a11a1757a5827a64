// sprtool auto: every separate object of a picture as a sprite.
#include <algorithm>
#include <optional>

#include "formats/pixel_objects.h"
#include "sprtool/commands.h"
#include "sprtool/numbered_run.h"
#include "sprtool/picture_reading.h"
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
    "  --join N       also join groups whose boxes lie within N pixels of each\n"
    "                 other (a detached hat, a shadow); without it only\n"
    "                 touching pixels join\n"
    "  --min-size N   leave out groups of fewer than N pixels (1), after joining\n"
    "  --run, --555   run form, Rgb555 layout (raw form, Rgb565 otherwise)\n"
    "  --dir DIR      write into DIR, made with its parents if need be (the\n"
    "                 working folder otherwise)\n"
    "  --force        overwrite existing sprite files and the PNG beside an atlas\n" ATLAS_HELP
    "  --tags rows    each row an animation in the atlas, named by\n"
    "  --tag-name P   P with {n} the row number (row_{n})\n" PICTURE_HELP;

using Group = PixelObject;

// Groups whose boxes lie within `distance` pixels of each other, across and
// down, become one, until no two are that close. Each round finds every
// close pair through a grid of buckets (a box is compared only with those
// sharing a bucket with its widened box), joins them all at once with a
// union-find, and repeats while joined boxes, now larger, reach others.
// Joining only ever grows boxes, so the groups that result are those any
// order of joining would give.
void joinNearGroups(std::vector<Group>& groups, int distance) {
    while (groups.size() > 1) {
        long sides = 0, right = 0, bottom = 0;
        for (const Group& g : groups) {
            sides += (g.right - g.left + 1) + (g.bottom - g.top + 1);
            right = std::max<long>(right, g.right), bottom = std::max<long>(bottom, g.bottom);
        }
        // Buckets about twice the mean box with its margin, so that a box
        // meets few others in the buckets it looks at.
        const long cell = std::max<long>(8, 2 * (sides / long(2 * groups.size()) + distance + 1));
        const long columns = right / cell + 1, rows = bottom / cell + 1;
        std::vector<std::vector<std::size_t>> buckets(std::size_t(columns * rows));
        for (std::size_t i = 0; i < groups.size(); ++i)
            for (long cy = groups[i].top / cell; cy <= groups[i].bottom / cell; ++cy)
                for (long cx = groups[i].left / cell; cx <= groups[i].right / cell; ++cx)
                    buckets[std::size_t(cy * columns + cx)].push_back(i);

        std::vector<std::size_t> parent(groups.size());
        for (std::size_t i = 0; i < parent.size(); ++i) parent[i] = i;
        const auto root = [&](std::size_t i) {
            while (parent[i] != i) i = parent[i] = parent[parent[i]];
            return i;
        };
        bool joined = false;
        for (std::size_t i = 0; i < groups.size(); ++i) {
            const Group& a = groups[i];
            const long reach = long{distance} + 1;
            for (long cy = std::max<long>(0, (a.top - reach) / cell);
                 cy <= std::min(rows - 1, (a.bottom + reach) / cell); ++cy)
                for (long cx = std::max<long>(0, (a.left - reach) / cell);
                     cx <= std::min(columns - 1, (a.right + reach) / cell); ++cx)
                    for (std::size_t j : buckets[std::size_t(cy * columns + cx)]) {
                        if (j <= i) continue;
                        const Group& b = groups[j];
                        const bool near = b.left <= a.right + reach && a.left <= b.right + reach &&
                                          b.top <= a.bottom + reach && a.top <= b.bottom + reach;
                        if (!near) continue;
                        const std::size_t x = root(i), y = root(j);
                        if (x != y) parent[std::max(x, y)] = std::min(x, y), joined = true;
                    }
        }
        if (!joined) return;
        std::vector<Group> merged;
        std::vector<std::size_t> slot(groups.size(), groups.size());
        for (std::size_t i = 0; i < groups.size(); ++i) {
            const std::size_t r = root(i);
            if (slot[r] == groups.size()) {
                slot[r] = merged.size();
                merged.push_back(groups[i]);
                continue;
            }
            Group& m = merged[slot[r]];
            const Group& g = groups[i];
            m = Group{std::min(m.left, g.left), std::min(m.top, g.top), std::max(m.right, g.right),
                      std::max(m.bottom, g.bottom), m.pixels + g.pixels};
        }
        groups = std::move(merged);
    }
}

// Reading order: rows from the top, each left to right. A row's band runs
// from the top of the topmost group not yet placed to the lowest bottom of
// the groups that start no lower than that group's bottom (frames of
// unequal heights in one strip); the row is every group left whose
// vertical middle lies in the band. The band is found in one step, so rows
// never chain into one another, as they would on a packed sheet whose
// tiles touch. Every group left starts no higher than the band's top, and
// the bands' bottoms grow from row to row, so one pass over the groups
// sorted by their middles finds every row. Sets each group's row.
std::vector<std::pair<Group, int>> inReadingOrder(std::vector<Group> groups) {
    const auto byTop = [](const Group& a, const Group& b) { return a.top != b.top ? a.top < b.top : a.left < b.left; };
    std::sort(groups.begin(), groups.end(), byTop);
    std::vector<std::size_t> byMiddle(groups.size());
    for (std::size_t i = 0; i < byMiddle.size(); ++i) byMiddle[i] = i;
    const auto middle2 = [&](std::size_t i) { return long{groups[i].top} + groups[i].bottom; };  // twice the middle
    std::stable_sort(byMiddle.begin(), byMiddle.end(),
                     [&](std::size_t a, std::size_t b) { return middle2(a) < middle2(b); });
    std::vector<bool> placed(groups.size(), false);
    std::vector<std::pair<Group, int>> ordered;
    std::size_t nextMiddle = 0;
    int row = 0;
    for (std::size_t first = 0; first < groups.size(); ++first) {
        if (placed[first]) continue;
        const std::size_t rowStart = ordered.size();
        int bandBottom = groups[first].bottom;
        for (std::size_t j = first; j < groups.size() && groups[j].top <= groups[first].bottom; ++j)
            if (!placed[j]) bandBottom = std::max(bandBottom, groups[j].bottom);
        const long bottom2 = 2L * bandBottom;
        for (; nextMiddle < byMiddle.size() && middle2(byMiddle[nextMiddle]) <= bottom2; ++nextMiddle) {
            const std::size_t i = byMiddle[nextMiddle];
            if (placed[i]) continue;
            placed[i] = true;
            ordered.push_back({groups[i], row});
        }
        std::sort(ordered.begin() + long(rowStart), ordered.end(),
                  [](const auto& a, const auto& b) { return a.first.left < b.first.left; });
        ++row;
    }
    return ordered;
}

// --cells W,H: each cell of the grid one sprite, trimmed to its non-zero
// pixels, so that a tile with gaps inside stays whole; empty cells left out.
std::vector<std::pair<Group, int>> cellObjects(const Picture& picture, int cellWidth, int cellHeight) {
    std::vector<std::pair<Group, int>> found;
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
    if (const std::string* text = args.value("--cells")) {
        cells = parsePair(*text);
        if (!cells || cells->first < 1 || cells->second < 1 || cells->first > 32767 || cells->second > 32767)
            return usageError(err, "--cells takes W,H of whole numbers from 1 to 32767", kName);
    }
    Picture picture;
    if (!readPicture(args.positional[0], pictureOptions, picture, err)) return kExitFileError;
    std::vector<std::pair<Group, int>> ordered;
    if (cells) {
        ordered = cellObjects(picture, cells->first, cells->second);
    } else {
        std::vector<Group> groups = findObjects(picture.pixels.data(), picture.width, picture.height);
        if (join >= 0) joinNearGroups(groups, join);
        ordered = inReadingOrder(std::move(groups));
    }
    std::vector<NumberedBox> boxes;
    for (const auto& [g, row] : ordered)
        if (g.pixels >= minSize) {
            NumberedBox box{g.left, g.top, g.right - g.left + 1, g.bottom - g.top + 1};
            box.row = row;
            boxes.push_back(box);
        }
    if (boxes.empty()) {
        out << "no objects found\n";
        return kExitOk;
    }
    if (boxes.size() > kMostNumberedFiles)
        return fileError(err, args.positional[0],
                         "holds " + std::to_string(boxes.size()) + " objects, more than the " +
                             std::to_string(kMostNumberedFiles) +
                             " sprite files one run writes; --min-size N leaves out the small ones");
    return writeNumberedSprites(args.positional[0], picture, boxes, runOptions, out, err);
}

}  // namespace

const Command kAutoCommand = {"auto",
                              "PICTURE",
                              "auto PICTURE [options]                                every separate object as a sprite",
                              kDescription,
                              withNumberedRunOptions({{"--cells", "W,H"}, {"--join", "N"}, {"--min-size", "N"}}),
                              run};
