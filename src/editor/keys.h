#pragma once
// The key commands, polled once a frame, and the box limits.

// Tests each command key in a fixed order and carries out the command of
// every key that is down.
void applyKeys();
// Puts the box back inside the picture: size first, then position.
void clampBox();
