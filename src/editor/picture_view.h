#pragma once
// Where a picture larger than the screen lies under it. The picture's
// place (imageLeft, imageTop) is the view: it moves so that the box stays
// in sight, by the least amount, once the view follows the box (always
// with large pictures on, or after the user scrolled, centred or used the
// overview); the box keeps its place in the picture. A picture that fits
// the screen stays centred. The box is never larger than the screen.
#include <cstdint>

// Settings from the command line that the editor starts with.
struct EditorSettings {
    bool largePictures = false;  // sprcut --large: pictures up to 8192 x 8192
};
extern EditorSettings editorSettings;

// The largest picture the editor reads: the screen's worth by default,
// 8192 x 8192 with large pictures on.
std::size_t pictureCapacity();

// After the keys moved or resized the box: keeps it within the screen's
// size and moves the view so that all of it is in sight.
void followBox();
// C: the view centred on the box, and following it from now on.
void centreViewOnBox();
// The mouse wheel: the view and the box with it by `steps` notches (64
// pixels each), down or, with `across`, right; negative the other way.
void scrollView(int steps, bool across);
// Moves the view so that the picture point (x, y) is at the screen's
// centre, the box with it, keeping its place on the screen.
void viewPicturePoint(int x, int y);
