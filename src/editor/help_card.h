#pragma once
// The help card drawn over the frame: the keys, the box in picture pixels,
// the form, the pixel layout, the files and whether they exist, and the
// last problem reported.
#include "formats/pixel_format.h"

// The card's background, into the locked back buffer.
void drawHelpCardBackground(Pixel16* screen);
// Its text, through the text device.
void drawHelpCardText();
