#pragma once
// O: the whole picture scaled down to fit the screen (never up), with the
// box and the part of the picture the screen shows drawn on it; a click
// there brings that place into view, the box centred on it.
#include "editor/state_record.h"
#include "formats/pixel_format.h"

// Where the picture lies on the screen in the overview, and its scale as
// a fraction shown / picture.
struct OverviewGeometry {
    int left = 0, top = 0, width = 0, height = 0;
};
// Of the picture of `state`; without, of the editor's picture.
OverviewGeometry overviewGeometry(const EditorState& state);
OverviewGeometry overviewGeometry();

// The overview of the picture and box of `state` (its pixels `picture`),
// over the whole back buffer.
void drawOverview(Pixel16* screen, const EditorState& state, const Pixel16* picture, PixelFormat format);
// A click at frame pixel (x, y) of the overview.
void overviewClick(int x, int y);
