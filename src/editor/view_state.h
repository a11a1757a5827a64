#pragma once
// What the editor keeps beside its box and files: the magnified view, the
// help card, and the mouse. None of it changes a file; with all of it at
// its start values the frames are the plain editor's.
#include <cstdint>

#include "editor/zoom.h"

enum class MouseDrag { None, DrawBox, MoveBox };

struct EditorView {
    bool zoom = false;
    bool help = false;
    MouseDrag drag = MouseDrag::None;
    int anchorX = 0, anchorY = 0;  // screen pixel where the drag began
    bool dragMoved = false;        // the pointer left the anchor
    int16_t boxAtPressX = 0, boxAtPressY = 0;
    // The magnified view as it was when the drag began, so that the box
    // moving under the pointer does not move the view the pointer maps to.
    ZoomGeometry zoomAtPress;
    bool pointerKnown = false;       // a position was reported
    int pointerX = 0, pointerY = 0;  // the last one, in frame pixels
    bool pointerShown = false;
    uint32_t lastMotionMs = 0;
    // The view follows the box once the user moved it (C, the wheel, the
    // overview); with large pictures on it always does.
    bool viewMoved = false;
    bool overview = false;  // O: the whole picture scaled to the screen
    int wheelTurn = 0;      // of the mouse wheel, less than a notch
};
