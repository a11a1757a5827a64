#pragma once
// A: plays, in the bottom-right corner where F6 shows a sprite, the
// frames of the box's row of cells (the cells Ctrl + Left and Right step
// through, from the picture as it is) and then, press by press, those of
// each tag of the cut list (its sprite files as saved, lined up on their
// pivots where any frame has one: a frame without stands on its
// bottom-right corner, as F6 places a sprite); the next press
// after the last tag stops it. - and + set the frame rate, 1 to 60 frames a
// second. Nothing pauses the loop, so Escape still quits at once.
#include <string>

#include "formats/sprite_file.h"

void stepPreviewSource();
// After F5 or U changed a sprite file: the tag playing is read again, so
// that it shows the frame as it is now saved.
void refreshPlayedTag();
void changePreviewRate(int steps);
// The frame to show now, or nullptr while nothing plays.
const SpriteImage* previewFrame();
// What the frame's key gets from the preview: the frame shown.
std::string previewKey();
// The help card's line, "" while nothing plays.
std::string previewLine();
