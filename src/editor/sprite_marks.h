#pragma once
// Names and pivots of sprite numbers. N types a name for the current
// sprite number (Enter keeps it, an empty one takes it away, Tab leaves it
// as it was); P places its pivot: the arrows move it instead of the box, a
// left click inside the box puts it there, Backspace takes it away, P or
// Enter keeps it. Both go to the number's record in the cut list, or wait
// for the F5 that makes it.
#include <string>

#include "formats/pixel_format.h"

struct ShownMarks {
    std::string name;  // "" for none
    bool hasPivot = false;
    int pivotX = 0, pivotY = 0;
};
// What the number has: its record's marks, or the ones waiting for F5.
ShownMarks marksOf(int spriteNumber);

void beginNaming();
bool naming();
// A key pressed while a name is typed; true when it was taken.
bool typeIntoName(int virtualKey, bool shift);
void drawNameField();

// P: begins placing the current number's pivot, or keeps the one placed.
void togglePlacingPivot();
bool placingPivot();
// Before the frame's keys: the box as they find it.
void notePivotBox();
// After them: what the box keys did moves the pivot, the box stays; Enter
// and Backspace end the placing.
void applyPivotKeys(int enterPresses, int backspacePresses);
// A left click at frame pixel (x, y); true when it was taken.
bool pivotClick(int frameX, int frameY);
// The cross on the current number's pivot, in the plain and the zoomed view.
void drawPivotCross(Pixel16* screen);
// What the help card's sprite line adds: ", name hero, pivot 16, 40".
std::string marksText(int spriteNumber);
