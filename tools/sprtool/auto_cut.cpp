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
// down, become one, until no two are that close.
void joinNearGroups(std::vector<Group>& groups, int distance) {
    for (bool joined = true; joined;) {
        joined = false;
        std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.left < b.left; });
        for (std::size_t i = 0; i < groups.size(); ++i)
            for (std::size_t j = i + 1; j < groups.size() && groups[j].left <= long{groups[i].right} + distance + 1;) {
                Group& a = groups[i];
                const Group& b = groups[j];
                const bool near = b.top <= long{a.bottom} + distance + 1 && a.top <= long{b.bottom} + distance + 1;
                if (!near) {
                    ++j;
                    continue;
                }
                a = Group{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                          std::max(a.bottom, b.bottom), a.pixels + b.pixels};
                groups.erase(groups.begin() + long(j));
                joined = true;
            }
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
