#pragma once
// What the SDL backend's files share: the one window.
#include <SDL.h>

namespace platform::sdl {
SDL_Window* window();
// The window was uncovered or resized: the next frame is sent whole.
void screenNeedsRedraw(bool sizeChanged);
}
