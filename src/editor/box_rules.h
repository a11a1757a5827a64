#pragma once
// The rules the box obeys whoever moved it (the keys, the mouse, the view,
// a new picture): in a room of their own, so that each of those can apply
// them without including another.

// Puts the box back inside the picture: size first, then position.
void clampBox();
// A sprite stays within the capture, one screen's worth: the box is never
// wider or taller than the screen.
void limitBoxToScreen();
