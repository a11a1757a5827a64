#pragma once
// What a frame's pixels are made of, and the inputs of the frames shown
// last, so that a frame can tell what the back buffer already holds.
#include <cstdint>

#include "editor/state_record.h"

// Everything a frame's pixels are made of that can change while the editor
// runs; the tile and the panel sprite are read once at start.
struct FrameInputs {
    EditorState state;
    uint32_t pictureChanges = 0;
    uint32_t loadedSpriteChanges = 0;
    bool operator==(const FrameInputs&) const = default;
};

// The inputs of the last two frames, newest first. With a flip chain of two
// the back buffer holds the frame before the last one.
struct FrameHistory {
    FrameInputs frames[2];
    int known = 0;
};
