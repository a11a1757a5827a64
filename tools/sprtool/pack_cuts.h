#pragma once
// The frames pack cuts from an image's rows, in either look: the sprites'
// 16-bit pixels, as cut makes them, or the picture's own RGBA, with every
// level of its alpha. Each frame is trimmed to what shows once its last
// row has come, so the image is never held whole.
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "sprtool/options.h"
#include "sprtool/pack_inputs.h"

// A frame to be cut from an image: its rectangle, and where it goes.
struct PackCut {
    std::size_t frame = 0;  // index in inputs.frames
    int x = 0, y = 0, width = 0, height = 0;
    int offsetX = 0, offsetY = 0;  // of the rectangle in the untrimmed frame
};

// Keeps only the box of the visible pixels of width x height (0 is
// transparent); `offsetX`, `offsetY` is where they sit in the untrimmed
// frame.
void keepVisible(const Pixel16* pixels, int width, int height, int offsetX, int offsetY, PackFrame& frame);

// Cuts the frames in the sprites' look, with the picture options' rule of
// transparency; the image is decoded only as far as the lowest frame. An
// exit code, after saying why on err.
int cutSpriteFrames(const std::string& imagePath, long width, long height, const PictureOptions& options,
                    const std::vector<PackCut>& cuts, PackInputs& inputs, std::ostream& err);

// Cuts the frames in the picture's own colours. Where the image has alpha
// of its own (and neither --key nor --black-transparent is given) every
// level of it is kept, and a frame is trimmed to its pixels of at least
// --alpha's level (1 without it, as texture packers trim); elsewhere a
// pixel is transparent exactly where the sprites' look makes it so. An exit
// code, after saying why on err.
int cutPictureFrames(const std::string& imagePath, long width, long height, const PictureOptions& options,
                     const std::vector<PackCut>& cuts, PackInputs& inputs, std::ostream& err);
