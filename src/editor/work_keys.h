#pragma once
// Where the user's work meets the frame: the keys N, P, U, A, - and +, W
// (once a press each), the pivot's placing, the preview in the corner, the
// files watched, and what all of it adds to the frame, its key and the help
// card. With none of it in use the frame is the plain editor's.
#include <string>

#include "formats/pixel_format.h"
#include "formats/sprite_file.h"

// The first thing the frame's keys do: what the last frame showed, and the
// box as the keys find it.
void beginWorkKeys();
// The last: the work's own keys, and the files watched.
void applyWorkKeys();
// A key press from the window procedure, before it counts as a press;
// true when a name being typed took it.
bool takeTypedKey(int virtualKey);
// A left click at frame pixel (x, y); true when placing a pivot took it.
bool takePivotClick(int frameX, int frameY);

// The sprite the bottom-right corner shows: the preview's frame while one
// plays, F6's sprite once read, or none.
const SpriteImage* cornerSprite();
// The pivot's cross, into the locked back buffer.
void drawWorkMarks(Pixel16* screen);
// True while the frame is drawn whole each time (a name is typed).
bool workOverlayShown();
// Drawn over the whole frame last: the name being typed.
void drawWorkOverlay();
// What the frame's key gets from the work.
std::string workFrameKey();
// The help card: its sprite line's marks, and its column of the work's
// keys and state at (x, y) while any of it is in use.
std::string workSpriteText();
void drawWorkHelpColumn(int x, int y, int lineStep);
