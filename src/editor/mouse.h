#pragma once
// The mouse: the left button drags out a new box, the right button drags
// the box along. The pointer shows while the mouse moves and hides again
// kPointerHideMs after the last motion; it never shows unless the mouse is
// touched.
#include <cstdint>

constexpr uint32_t kPointerHideMs = 1500;

// A mouse message (WM_MOUSEMOVE, WM_LBUTTONDOWN ...) with its lParam.
void mouseMessage(uint32_t message, intptr_t lParam, uint32_t now);
// WM_MOUSEWHEEL: `turn` as the message gives it (120 a notch, positive away
// from the user) scrolls the view and the box up or down, with `across`
// left or right; turns of less than a notch add up.
void mouseWheel(int turn, bool across);
// Once a frame: hides the pointer once it has rested long enough.
void hideRestingPointer(uint32_t now);
// True while the pointer is shown for the mouse's sake.
bool pointerShown();
