#pragma once
// What the Win32 backend's window, screen and text share. Included after
// the platform's own headers, so <windows.h>'s macros of the same numbers
// come last.
#include <cstdint>

#include "platform/platform.h"

struct HWND__;

namespace platform::win32 {

HWND__* window();
// The pointer at client pixel (x, y) as frame pixels, in lParam's form.
intptr_t pointerInFrame(int x, int y);
// The next present draws the whole window (borders included).
void screenNeedsRedraw();
// The screen's and the text's resources released, their records rebuilt.
void releaseScreen();
void releaseText();

}  // namespace platform::win32
