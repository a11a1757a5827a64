#pragma once
// The help card drawn over the frame: the keys, the box in picture pixels,
// the form, the pixel layout, the files and whether they exist, and the
// last problem reported.
#include "formats/pixel_format.h"

struct FrameInputs;

// The card's background, into the locked back buffer.
void drawHelpCardBackground(Pixel16* screen, const FrameInputs& inputs);
// Its text, through the text device: the frame's state and help facts.
void drawHelpCardText(const FrameInputs& inputs);
