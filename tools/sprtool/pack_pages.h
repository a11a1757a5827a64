#pragma once
// The pages of a pack once the packer has placed every frame: which frames
// each page holds (in the order of the inputs), its texture, and its atlas
// with the animations whose frames all lie on it.
#include <cstddef>
#include <string>
#include <vector>

#include "sprtool/atlas.h"
#include "sprtool/image_files.h"
#include "sprtool/pack_inputs.h"
#include "sprtool/packer.h"

struct PackStyle {
    int padding = 2;  // between frames
    int extrude = 0;  // edge pixels repeated around each frame
    bool powerOfTwo = false;
    PixelFormat format = PixelFormat::Rgb565;
};

struct PackPage {
    int width = 1, height = 1;        // of the texture
    std::vector<std::size_t> frames;  // indices into the inputs' frames, in their order
};

// For each frame, a number it shares with every frame of an animation it
// is in: the packer keeps such frames on one page when one takes them.
std::vector<std::size_t> animationGroups(const PackInputs& inputs);

// The pages the packer's places and used sizes make; a frame with nothing
// visible is listed at 0, 0 with no pixels, on its animations' page.
std::vector<PackPage> pagesOf(const PackInputs& inputs, const std::vector<PackPlace>& places,
                              const std::vector<PackSize>& used, const PackStyle& style);

// The page's texture: each frame's pixels where the packer put them, their
// edges repeated `extrude` times around them.
image_files::RgbaImage pageTexture(const PackInputs& inputs, const PackPage& page, const std::vector<PackPlace>& places,
                                   const PackStyle& style);

// For each animation, the page that holds all its frames (the first for
// one of none), or -1 when they lie on more than one: no page's atlas can
// hold it.
std::vector<long> animationPages(const PackInputs& inputs, const std::vector<PackPlace>& places);

// The page's atlas, naming `image` (relative to the atlas's folder), with
// the animations `animationPages` gives it.
Atlas pageAtlas(const PackInputs& inputs, const PackPage& page, std::size_t index, const std::vector<PackPlace>& places,
                const PackStyle& style, const std::vector<long>& animationPages, const std::string& image);
