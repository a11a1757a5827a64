#pragma once
// What pack packs: the frames of its inputs, in order (sprite files, and
// the frames of atlases in the order of each file), trimmed to their
// visible pixels, with the animations of the atlases. Each frame's size is
// checked against its image and the largest page before any memory is
// taken for its pixels, and all of them together against a bound.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "formats/pixel_format.h"
#include "sprtool/atlas.h"
#include "sprtool/options.h"

struct PackFrame {
    std::string name;
    int sourceWidth = 0, sourceHeight = 0;  // untrimmed
    int offsetX = 0, offsetY = 0;           // of the trimmed pixels in the untrimmed frame
    int width = 0, height = 0;              // trimmed: 0 x 0 when nothing shows
    // The frame's look: the sprites' 16-bit pixels (width x height, 0
    // transparent), or the picture's own RGBA (width x height x 4).
    bool pictureLook = false;
    std::vector<Pixel16> pixels;
    std::vector<uint8_t> colours;
    bool hasPivot = false;  // as AtlasFrame has it
    double pivotX = 0, pivotY = 0;
};

// The frames of all inputs, about 1 GiB of them at 4 bytes a pixel in the
// pages: those of 64 pages of 2048 x 2048.
constexpr std::size_t kMaxPackPixels = std::size_t{16384} * 16384;

struct PackLimits {
    int largestSide = 0;  // of a frame as read, before it is trimmed
    std::size_t mostPixels = kMaxPackPixels;
};

struct PackInputs {
    std::vector<PackFrame> frames;
    std::vector<AtlasAnimation> animations;  // frames: indices into `frames`
    std::vector<std::string> files;          // every file read, for the clash check
    std::size_t pixels = 0;                  // of the frames as read
    // Which input gave each name: no two frames or animations share one.
    std::unordered_map<std::string, std::string> frameInput, animationInput;
    // Inputs that hold only the sprites' 16-bit look (sprite files, atlases
    // of that look), read into a pack that is not asked for that look.
    std::vector<std::string> spritesOnly;
};

// How pack reads its inputs: the sprite files' form and layout, the rule
// of transparency of frames cut from a picture, and whether every frame
// is to be in the sprites' look (--atlas-pixels sprites).
struct PackReading {
    SpriteOptions sprite;
    PictureOptions picture;
    bool spritesLook = false;
};

// Adds one input: an atlas JSON (a name ending in .json) or a sprite file,
// whose frame is named by its path relative to `jsonFolder`. The editor's
// cut list is an atlas whose frames each lie in a picture of their own:
// each is cut from its picture, with its pivot and the animations its
// names make. Frames of an atlas whose image is in the picture's colours
// (meta.format other than RGB565 or RGBA5551) and of a cut list are cut in
// the picture's own colours, unless the sprites' look is asked for; the
// others in the sprites' look. An exit code, after saying why on err.
int readPackInput(const std::string& path, const std::string& jsonFolder, const PackReading& reading,
                  const PackLimits& limits, PackInputs& inputs, std::ostream& err);
