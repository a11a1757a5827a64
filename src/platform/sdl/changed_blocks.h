#pragma once
// Which parts of a 640 x 480 frame differ from the frame on the screen, in
// blocks of 16 x 16 pixels, so that only those are scaled and sent: moving
// the box or changing its colour touches a thin outline, not whole rows.
#include <cstdint>
#include <vector>

#include "platform/sdl/upscale.h"

namespace platform::sdl {

constexpr int kChangeBlock = 16;

// Appends to `changed` one rectangle for each run of neighbouring changed
// blocks in a row of blocks, top to bottom, left to right; or, when those
// cover more than half the frame, one rectangle of the whole frame.
void findChangedBlocks(const uint16_t* frame, const uint16_t* shown, std::vector<FrameRect>& changed);

}  // namespace platform::sdl
