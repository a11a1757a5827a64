#pragma once
// One run of numbered sprite files "N.SPR" into a folder, as grid and auto
// write them: the folder made and read once, nothing written when a file
// would be overwritten unasked (or an output is the picture), the files
// encoded and written on the machine's cores while the picture is still
// read, one line printed per file in their order, and with --json an atlas
// of them.
#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "sprtool/args.h"
#include "sprtool/sprite_writer.h"
#include "sprtool/tool_io.h"

class NumberedSpriteRun {
public:
    // Checks everything that can be checked before a file is written, for
    // at most `mostFiles` files numbered from `first`. An exit code.
    int open(const std::string& pictureName, int first, std::size_t mostFiles, const ParsedArgs& args,
             std::ostream& err);
    // The next file: `pixels` is the box, row-major.
    void add(const NumberedBox& box, std::vector<Pixel16> pixels);
    // Waits for every file, prints them, writes the atlas (of a picture of
    // this size and kind; `whole` is the picture itself, which an atlas of a
    // picture that is no PNG writes beside it). An exit code.
    int close(int pictureWidth, int pictureHeight, const std::string& pictureType, const Picture* whole,
              std::ostream& out, std::ostream& err);
    // True when close needs the whole picture.
    bool atlasNeedsPicture(const std::string& pictureType) const;

private:
    std::string pictureName_, dir_;
    const ParsedArgs* args_ = nullptr;
    int first_ = 0;
    std::vector<std::string> targets_;  // by index, resolved in the folder as it was read
    std::vector<NumberedBox> boxes_;
    std::unique_ptr<SpriteWriterPool> pool_;
};

// The whole picture's boxes at once, for commands that have them all.
int writeNumberedSprites(const std::string& pictureName, const Picture& picture, const std::vector<NumberedBox>& boxes,
                         int first, const ParsedArgs& args, std::ostream& out, std::ostream& err);
