#pragma once
// The sprite files and animations of an atlas that grid, auto or pack
// wrote, for carray's animation tables: each frame names a sprite file by
// its path from the atlas's folder.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "sprtool/atlas.h"

struct CArrayAtlas {
    std::vector<std::string> files;          // one a frame, in the atlas's order
    std::vector<AtlasAnimation> animations;  // frames index `files`
    // Each animation's frame durations in milliseconds, as Aseprite gives
    // them ("duration" of each frame), or none where a frame has none.
    std::vector<std::vector<uint16_t>> durations;
};

// False after reporting why (a file that cannot be read, JSON that is no
// atlas, a frame name that leaves no file name, a duration that is no whole
// number of milliseconds from 0 to 65535).
bool readCArrayAtlas(const std::string& path, CArrayAtlas& atlas, std::ostream& err);
