#include "sprtool/carray_atlas.h"

#include "sprtool/atlas_reader.h"
#include "sprtool/reports.h"
#include "sprtool/tool_files.h"

bool readCArrayAtlas(const std::string& path, CArrayAtlas& atlas, std::ostream& err) {
    std::vector<uint8_t> text;
    if (!readFile(path, text, err, kMaxAtlasJsonBytes)) return false;
    Atlas read;
    std::string error;
    if (!parseAtlas(text, read, error)) {
        fileError(err, path, error);
        return false;
    }
    const std::string folder = folderOfPath(path);
    for (const AtlasFrame& frame : read.frames) {
        if (frame.name.empty() || frame.name.back() == '/') {
            fileError(err, path, "frame \"" + frame.name + "\" names no sprite file");
            return false;
        }
        atlas.files.push_back(inFolder(folder, frame.name));
    }
    atlas.animations = std::move(read.animations);
    return true;
}
