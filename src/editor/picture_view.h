#pragma once
// Where a picture larger than the screen lies under it. The picture's
// place (imageLeft, imageTop) is the view: it moves so that the box stays
// in sight, by the least amount, once the view follows the box (always
// for a picture shown as a large one, or after the user scrolled, centred
// or used the overview); the box keeps its place in the picture. A picture that fits
// the screen stays centred. The box is never larger than the screen.
#include <cstddef>
#include <cstdint>

#include "editor/editor_settings.h"
#include "editor/state_record.h"

// Whether the current picture is shown as a large one: the view follows
// the box, the box stays within the screen's size and the panel shows it
// in picture pixels. Always with large pictures on; without, for a picture
// of more pixels than the screen's buffer holds, which the plain editor
// could not show at all.
bool largeView();
bool largeView(const EditorSettings& settings, const EditorState& state);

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
