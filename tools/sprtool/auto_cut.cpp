// sprtool auto: every separate object of a picture as a sprite.
#include <algorithm>

#include "formats/pixel_objects.h"
#include "sprtool/commands.h"
#include "sprtool/tool_io.h"

namespace {

constexpr const char* kHelp =
    "usage: sprtool auto PICTURE [--join N] [--min-size N] [--first N] [--run] [--555]\n"
    "                    [--dir DIR] [--force]\n"
    "Finds each group of non-zero pixels that touch, sideways or diagonally\n"
    "(after the conversion to 16 bits, so only pure black is background), and\n"
    "writes the box around each group as N.SPR, numbered from --first (0) in\n"
    "reading order, and prints the boxes. Reading order goes by rows, top to\n"
    "bottom, each left to right: a row is the topmost group left and every\n"
    "group that starts above the bottom of a group already in the row.\n"
    "  --join N       also join groups whose boxes lie within N pixels of each\n"
    "                 other (a detached hat, a shadow); without it only\n"
    "                 touching pixels join\n"
    "  --min-size N   leave out groups of fewer than N pixels (1), after joining\n"
    "  --run, --555   run form, Rgb555 layout (raw form, Rgb565 otherwise)\n"
    "  --dir DIR      write into DIR, made with its parents if need be (the\n"
    "                 working folder otherwise)\n"
    "  --force        overwrite existing sprite files\n"
    "  --json FILE    also write an atlas of the sprites: each file's name and\n"
    "                 its rectangle in the picture (the JSON array layout\n"
    "                 texture packers write)\n" PICTURE_HELP;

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

// Reading order: rows of groups from the top, each row left to right. A row
// starts with the topmost group left and takes in every group that starts
// above the row's bottom, which grows with each group taken in, so frames
// of unequal heights in one row stay together.
void sortInReadingOrder(std::vector<Group>& groups) {
    std::sort(groups.begin(), groups.end(),
              [](const Group& a, const Group& b) { return a.top != b.top ? a.top < b.top : a.left < b.left; });
    for (std::size_t i = 0; i < groups.size();) {
        int rowBottom = groups[i].bottom;
        std::size_t j = i + 1;
        for (; j < groups.size() && groups[j].top <= rowBottom; ++j) rowBottom = std::max(rowBottom, groups[j].bottom);
        std::sort(groups.begin() + long(i), groups.begin() + long(j),
                  [](const Group& a, const Group& b) { return a.left < b.left; });
        i = j;
    }
}

int run(const ParsedArgs& args, std::ostream& out, std::ostream& err) {
    if (args.positional.size() != 1) return usageError(err, "auto takes one picture", kHelp);
    int minSize = 1, first = 0, join = -1;
    for (auto [option, target] :
         {std::pair{"--min-size", &minSize}, std::pair{"--first", &first}, std::pair{"--join", &join}})
        if (const std::string* text = args.value(option)) {
            const auto n = parseInt(*text);
            if (!n || *n < 0 || *n > 32767)
                return usageError(err, std::string(option) + " takes a number from 0 to 32767", kHelp);
            *target = *n;
        }
    Picture picture;
    if (!readPicture(args.positional[0], args, picture, err)) return kExitFileError;
    std::vector<Group> groups = findObjects(picture.pixels.data(), picture.width, picture.height);
    if (join >= 0) joinNearGroups(groups, join);
    sortInReadingOrder(groups);
    std::vector<NumberedBox> boxes;
    for (const Group& g : groups)
        if (g.pixels >= minSize) boxes.push_back({g.left, g.top, g.right - g.left + 1, g.bottom - g.top + 1});
    if (boxes.empty()) {
        out << "no objects found\n";
        return kExitOk;
    }
    return writeNumberedSprites(args.positional[0], picture, boxes, first, args, out, err);
}

}  // namespace

const Command kAutoCommand = {"auto",
                              "auto PICTURE [options]                                every separate object as a sprite",
                              kHelp,
                              {{"--run", "--555", "--force", "--black-transparent"},
                               {"--min-size", "--first", "--dir", "--key", "--join", "--json"}},
                              run};
