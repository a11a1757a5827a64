#pragma once
// One editor frame: keys, then the screen, then present.
#include <cstdint>

#include "formats/pixel_format.h"

// Keys, then the frame, then present. The frame is drawn from one value,
// frameInputs() (frame_inputs.h), and named by its key: a plain frame
// whose value is that of the last two frames is already in the back buffer
// and is not drawn again; any other is drawn whole, capture included. The
// magnified view, the overview, the help card and a name being typed are
// drawn whole every frame.
void runFrame();
// Draws the plain frame of frameInputs(), bottom up: tiles, picture, the
// capture at the top left (zero pixels transparent), the loaded sprite at
// the bottom right, the panel sprite at the top right, the box outline, and
// the panel text.
void composeFrame();
// composeFrame without the panel text: the tiles and every pixel layer.
void composeFrameLayers();
// Copies the picture's pixels under the box into the capture buffer and
// records its size. The box must lie inside the picture.
void captureBox(int16_t x, int16_t y, int16_t width, int16_t height);

// The panel's labels as code page 949 bytes, rows top to bottom.
extern const char* const kPanelLabels[6];
