#pragma once
// Starting SDL's video and choosing how frames reach the screen, before the
// window exists: a window made for one way cannot serve the other without
// SDL making it anew.
#include <string>

namespace platform::sdl {

// Starts the video subsystem on the first driver that can show a window.
// Drivers that draw nowhere are used only when SDL_VIDEODRIVER names them.
bool startVideo(std::string& error);

// True when a GPU renderer is worth having; false where OpenGL would only be
// a software rasteriser (an X server without direct rendering, such as
// Xvfb), where scaling onto the window surface ourselves costs far less.
bool gpuRendererAvailable();

// The path frames take: SPRCUT_SCREEN=renderer or =surface when set,
// otherwise the GPU renderer where gpuRendererAvailable.
bool useGpuRenderer();
// True when SPRCUT_SCREEN names the path: then no other is taken in its
// place, so that what is tested on one path cannot pass on the other.
bool screenPathForced();

}  // namespace platform::sdl
