#pragma once
// The magnified view: the picture around the box, nearest-neighbour, at
// the largest whole scale from 2 to 8 at which the box and a margin fit
// the frame, with a grid between picture pixels from 4 times up and the
// box outlined in black or white, whichever stands out from what is under.
#include "editor/state_record.h"
#include "formats/pixel_format.h"

struct ZoomGeometry {
    int scale = 2;
    int left = 0, top = 0;  // the picture pixel at the frame's top-left (may lie outside)
};

// The view around the box of `state`; without, of the editor's box.
ZoomGeometry zoomGeometry(const EditorState& state);
ZoomGeometry zoomGeometry();
// Draws the view of the box and picture of `state` (its pixels `picture`)
// over the whole 640 x 480 back buffer.
void drawZoomView(Pixel16* screen, const EditorState& state, const Pixel16* picture, PixelFormat format);
// The screen pixel (as the box keys count) that `view` shows at frame
// pixel (x, y).
void screenPointInZoom(const ZoomGeometry& view, int frameX, int frameY, int& screenX, int& screenY);
