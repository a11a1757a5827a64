// The emulated 640 x 480 16-bit screen on SDL2: the frame goes into a
// streaming texture in the display's layout and is scaled up with
// nearest-neighbour, letterboxed, to fill the desktop without a mode change.
#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/sdl/sdl_window.h"

namespace platform {
namespace {

SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
bool layoutIs555 = false;

// Presents that come back sooner than this did not wait for a refresh.
constexpr uint64_t kMinHonestVsyncMicros = 8000;
constexpr uint64_t kFrameMicros = 16667;  // 60 Hz
uint64_t lastPresentMicros = 0;

uint64_t nowMicros() {
    return SDL_GetPerformanceCounter() * 1000000ull / SDL_GetPerformanceFrequency();
}

// Sleeps until `deadline`, in short slices so the wake-up is on time.
void sleepUntil(uint64_t deadline) {
    for (uint64_t now = nowMicros(); now + 1000 < deadline; now = nowMicros())
        SDL_Delay(static_cast<Uint32>((deadline - now) / 1000));
}

}  // namespace

bool openScreen(std::string& error) {
    const char* layout = std::getenv("SPRCUT_PIXEL_FORMAT");
    layoutIs555 = layout != nullptr && std::strcmp(layout, "555") == 0;

    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    renderer = SDL_CreateRenderer(sdl::window(), -1, SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) renderer = SDL_CreateRenderer(sdl::window(), -1, 0);
    if (renderer == nullptr) {
        error = SDL_GetError();
        return false;
    }
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
    SDL_RenderSetLogicalSize(renderer, kScreenWidth, kScreenHeight);
    // Whole-number scaling keeps every pixel the same size, where it fits.
    SDL_RenderSetIntegerScale(renderer, (outputWidth >= kScreenWidth && outputHeight >= kScreenHeight)
                                            ? SDL_TRUE
                                            : SDL_FALSE);
    texture = SDL_CreateTexture(renderer,
                                layoutIs555 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565,
                                SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
    if (texture == nullptr) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

void setPixelRgb(uint16_t* surface, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return;
    surface[y * kScreenWidth + x] =
        layoutIs555 ? static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3))
                    : static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

void presentFrame(const uint16_t* pixels) {
    if (renderer == nullptr || texture == nullptr) return;
    SDL_UpdateTexture(texture, nullptr, pixels, kScreenWidth * 2);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    // Where vertical sync is reported but not honoured, keep to 60 Hz so the
    // frame loop never spins free.
    const uint64_t now = nowMicros();
    if (lastPresentMicros != 0 && now - lastPresentMicros < kMinHonestVsyncMicros) {
        sleepUntil(lastPresentMicros + kFrameMicros);
        lastPresentMicros = nowMicros();
    } else {
        lastPresentMicros = now;
    }
}

}  // namespace platform
