#include "platform/sdl/video_start.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>

namespace platform::sdl {
namespace {

bool named(const char* driver, const char* name) { return driver != nullptr && std::strcmp(driver, name) == 0; }

// The Wayland client library prints a line of its own when it has no socket
// to look for; it can have one only through these variables.
bool waylandReachable() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return std::getenv("WAYLAND_SOCKET") != nullptr || (display != nullptr && display[0] == '/') ||
           (runtime != nullptr && runtime[0] != '\0');
}

bool worthTrying(const char* driver) {
    if (named(driver, "offscreen") || named(driver, "dummy") || named(driver, "evdev")) return false;
    if (named(driver, "wayland")) return waylandReachable();
    return true;
}

// Direct rendering (DRI2 or DRI3) is what lets an X server's clients draw
// on its GPU; without it OpenGL runs on the processor.
bool xServerRendersDirect() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    int opcode = 0, event = 0, error = 0;
    const bool direct = XQueryExtension(display, "DRI3", &opcode, &event, &error) != 0 ||
                        XQueryExtension(display, "DRI2", &opcode, &event, &error) != 0;
    XCloseDisplay(display);
    return direct;
}

}  // namespace

bool startVideo(std::string& error) {
    if (SDL_getenv("SDL_VIDEODRIVER") != nullptr) {
        if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
        error = SDL_GetError();
        return false;
    }
    // SDL's own order, less the drivers that cannot show anything here.
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* driver = SDL_GetVideoDriver(i);
        if (!worthTrying(driver)) continue;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    }
    error = "no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not usable)";
    return false;
}

bool useGpuRenderer() {
    // SPRCUT_SCREEN chooses the path for tests, and for users whose driver
    // misbehaves on one of them.
    const char* choice = std::getenv("SPRCUT_SCREEN");
    if (named(choice, "renderer")) return true;
    if (named(choice, "surface")) return false;
    return gpuRendererAvailable();
}

bool screenPathForced() {
    const char* choice = std::getenv("SPRCUT_SCREEN");
    return named(choice, "renderer") || named(choice, "surface");
}

bool gpuRendererAvailable() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (named(driver, "x11")) return xServerRendersDirect();
    return !named(driver, "offscreen") && !named(driver, "dummy");
}

}  // namespace platform::sdl
