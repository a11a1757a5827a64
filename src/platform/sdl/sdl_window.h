#pragma once
// What the SDL backend's files share: the one window.
#include <SDL.h>

#include <cstdint>

namespace platform::sdl {
SDL_Window* window();
// True when the window was made for a GPU renderer; otherwise frames go to
// its surface, scaled here.
bool windowIsForGpuRenderer();
// The window was uncovered or resized: the next frame is sent whole.
void screenNeedsRedraw(bool sizeChanged);
// The screen's and the text's resources released, their records rebuilt.
void releaseScreen();
void releaseText();
// A point of the window in frame pixels, as a mouse message's lParam.
intptr_t pointerInFrame(int windowX, int windowY);
}  // namespace platform::sdl
