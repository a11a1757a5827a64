#pragma once
// What a frame is made of, and where two frames can differ: a frame need
// only be drawn again where its inputs say it changed.
#include <cstdint>
#include <vector>

#include "editor/blit.h"
#include "editor/frame_inputs.h"

// The inputs of the frame the editor would draw now.
FrameInputs currentFrameInputs();

// True when both frames capture the same pixels: the same box over the same
// picture in the same place.
bool sameCapture(const FrameInputs& a, const FrameInputs& b);

// The panel's text lies within this corner of the screen.
constexpr ScreenRect kPanelTextArea{480, 0, kFrameWidth, 160};

// Where frame `now` can differ from frame `before`: the whole screen, or
// only within `rects` (aligned to the 32-pixel tile grid, so that every
// tile lies wholly inside or outside each). `text`: the panel's text must
// be drawn again, over a recomposed kPanelTextArea.
struct Damage {
    bool whole = true;
    std::vector<ScreenRect> rects;
    bool text = false;
};
// Only the box, its colour and the sprite number may change for a frame to
// be mended in parts; anything else makes the whole screen damaged.
Damage damageBetween(const FrameInputs& before, const FrameInputs& now);
