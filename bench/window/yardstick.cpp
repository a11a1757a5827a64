// Yardsticks for the real window: trivial SDL2 programs that open a window
// with the editor's own flags, to measure the editor against in the same run.
//   yardstick idle   poll events and sleep at 60 Hz, drawing nothing
//   yardstick fill   fill the 1280 x 960 frame area with a new colour and
//                    send it, 60 times a second
//   yardstick once   present one frame, then idle
// Escape or a close request ends it.
#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace {

bool quitRequested() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT) return true;
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) return true;
    }
    return false;
}

// The area the editor's frame covers: 640 x 480 at the largest whole scale,
// centred.
SDL_Rect frameArea(const SDL_Surface* surface) {
    int scale = SDL_min(surface->w / 640, surface->h / 480);
    if (scale < 1) scale = 1;
    return SDL_Rect{(surface->w - 640 * scale) / 2, (surface->h - 480 * scale) / 2, 640 * scale, 480 * scale};
}

void fill(SDL_Window* window, Uint8 level) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) return;
    SDL_Rect area = frameArea(surface);
    SDL_FillRect(surface, &area, SDL_MapRGB(surface->format, level, static_cast<Uint8>(255 - level), 128));
    SDL_UpdateWindowSurfaceRects(window, &area, 1);
}

}  // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "idle";
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "yardstick: %s\n", SDL_GetError());
        return 1;
    }
    SDL_DisplayMode desktop{};
    SDL_GetDesktopDisplayMode(0, &desktop);
    SDL_Window* window = SDL_CreateWindow(
        "sprcut yardstick", 0, 0, desktop.w, desktop.h,
        SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_ALWAYS_ON_TOP);
    if (window == nullptr) {
        std::fprintf(stderr, "yardstick: %s\n", SDL_GetError());
        return 1;
    }
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    const bool filling = std::strcmp(mode, "fill") == 0;
    if (std::strcmp(mode, "once") == 0 || !filling) fill(window, 200);
    Uint8 level = 0;
    while (!quitRequested()) {
        const Uint64 start = SDL_GetTicks64();
        if (filling) fill(window, level++);
        const Uint64 spent = SDL_GetTicks64() - start;
        if (spent < 16) SDL_Delay(static_cast<Uint32>(16 - spent));
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
