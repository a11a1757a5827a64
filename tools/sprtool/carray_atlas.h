#pragma once
// The sprite files and animations of an atlas that grid, auto or pack
// wrote, for carray's animation tables: each frame names a sprite file by
// its path from the atlas's folder.
#include <ostream>
#include <string>
#include <vector>

#include "sprtool/atlas.h"

struct CArrayAtlas {
    std::vector<std::string> files;          // one a frame, in the atlas's order
    std::vector<AtlasAnimation> animations;  // frames index `files`
};

// False after reporting why (a file that cannot be read, JSON that is no
// atlas, a frame name that leaves no file name).
bool readCArrayAtlas(const std::string& path, CArrayAtlas& atlas, std::ostream& err);
