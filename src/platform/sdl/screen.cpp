// The emulated 640 x 480 16-bit screen on SDL2. The frame is scaled up with
// nearest-neighbour, letterboxed, to fill the desktop without a mode change.
//
// Two ways to the screen, chosen with the window: an accelerated renderer
// (a streaming texture in the 16-bit layout, scaled by the GPU), or, where
// OpenGL would only be a software rasteriser, the window's own surface,
// scaled here, which costs far less processor time. Frames equal to the one
// shown are not sent again, and on the window surface only the 16 x 16
// blocks that changed are, unless most of the frame changed: with the box
// moving that saves over a third of the processor time a frame costs the
// editor and the X server together (bench/pacing.sh). The renderer's
// texture is sent whole, since there the blocks measured no cheaper.
#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/pixel_format.h"
#include "platform/platform.h"
#include "platform/sdl/changed_blocks.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/upscale.h"
#include "platform/sdl/video_start.h"

namespace platform {
namespace {

constexpr std::size_t kFramePixels = kFrameWidth * kFrameHeight;

struct Screen {
    bool layoutIs555 = false;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    // The window-surface way.
    SDL_Surface* surface = nullptr;
    sdl::Upscaler upscaler;
    std::vector<uint32_t> table;  // 16-bit pixel to surface pixel
    // What the screen shows, to find the rows that changed.
    std::vector<uint16_t> shown = std::vector<uint16_t>(kFramePixels);
    bool redrawAll = true;
    // SPRCUT_FRAME_UPLOAD=whole: on the window surface too a changed frame
    // is scaled and sent whole, for bench/pacing.sh to weigh the changed
    // blocks against.
    bool uploadWhole = false;
    uint64_t lastPresentMicros = 0;
    std::vector<sdl::FrameRect> changed;  // this present's changed blocks
    std::vector<SDL_Rect> rects;          // and where they land on the window
};

Screen screen;

// Presents that come back sooner than this did not wait for a refresh.
constexpr uint64_t kMinHonestVsyncMicros = 8000;
constexpr uint64_t kFrameMicros = 16667;  // 60 Hz

uint64_t nowMicros() { return SDL_GetPerformanceCounter() * 1000000ull / SDL_GetPerformanceFrequency(); }

void sleepUntil(uint64_t deadline) {
    for (uint64_t now = nowMicros(); now + 1000 < deadline; now = nowMicros())
        SDL_Delay(static_cast<Uint32>((deadline - now) / 1000));
}

// SDL maps mouse events to the renderer's logical size as they are queued,
// once the renderer exists; the window is shown before that, so events
// already queued carry window coordinates. They are mapped here, in their
// order among the other events.
void mapMouseEventsQueuedBefore(SDL_Renderer* renderer) {
    SDL_PumpEvents();
    std::vector<SDL_Event> queued;
    for (SDL_Event chunk[64];;) {
        const int got = SDL_PeepEvents(chunk, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        if (got <= 0) break;
        queued.insert(queued.end(), chunk, chunk + got);
    }
    const int count = static_cast<int>(queued.size());
    if (count == 0) return;
    const auto toFrame = [renderer](Sint32& x, Sint32& y) {
        float fx = 0, fy = 0;
        SDL_RenderWindowToLogical(renderer, x, y, &fx, &fy);
        x = static_cast<Sint32>(std::floor(fx)), y = static_cast<Sint32>(std::floor(fy));
    };
    for (int i = 0; i < count; ++i) {
        SDL_Event& event = queued[static_cast<std::size_t>(i)];
        if (event.type == SDL_MOUSEMOTION) toFrame(event.motion.x, event.motion.y);
        if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP)
            toFrame(event.button.x, event.button.y);
    }
    SDL_PeepEvents(queued.data(), count, SDL_ADDEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
}

bool openRenderer(std::string& error) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(screen.renderer, &outputWidth, &outputHeight);
    SDL_RenderSetLogicalSize(screen.renderer, kFrameWidth, kFrameHeight);
    // Whole-number scaling keeps every pixel the same size, where it fits.
    SDL_RenderSetIntegerScale(screen.renderer,
                              (outputWidth >= kFrameWidth && outputHeight >= kFrameHeight) ? SDL_TRUE : SDL_FALSE);
    screen.texture =
        SDL_CreateTexture(screen.renderer, screen.layoutIs555 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565,
                          SDL_TEXTUREACCESS_STREAMING, kFrameWidth, kFrameHeight);
    if (screen.texture == nullptr) {
        error = SDL_GetError();
        return false;
    }
    mapMouseEventsQueuedBefore(screen.renderer);
    return true;
}

// (Re)takes the window surface: after a size change the old one is gone.
bool acquireSurface(std::string& error) {
    // The window system's own framebuffer, not one that SDL would draw
    // through a renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    screen.surface = SDL_GetWindowSurface(sdl::window());
    if (screen.surface == nullptr) {
        error = SDL_GetError();
        return false;
    }
    if (screen.surface->format->BytesPerPixel != 4) {
        error = "the window surface has " + std::to_string(screen.surface->format->BitsPerPixel) +
                " bits a pixel; 32 are needed";
        return false;
    }
    screen.upscaler = sdl::makeUpscaler(sdl::placeFrame(screen.surface->w, screen.surface->h));
    // Bit replication widens each channel to 8 bits.
    const SDL_PixelFormat* format = screen.surface->format;
    const uint32_t alphaBits = SDL_MapRGB(format, 0, 0, 0);
    const bool argb = format->Rmask == 0xFF0000 && format->Gmask == 0xFF00 && format->Bmask == 0xFF;
    screen.table.resize(65536);
    for (uint32_t v = 0; v < 65536; ++v) {
        const uint32_t widened = sdl::widenToArgb(static_cast<uint16_t>(v), screen.layoutIs555, 0);
        screen.table[v] = SDL_MapRGB(format, static_cast<Uint8>(widened >> 16), static_cast<Uint8>(widened >> 8),
                                     static_cast<Uint8>(widened));
    }
    if (argb) {
        screen.upscaler.widening = screen.layoutIs555 ? sdl::Widening::Rgb555ToArgb : sdl::Widening::Rgb565ToArgb;
        screen.upscaler.alphaBits = alphaBits;
    }
    SDL_FillRect(screen.surface, nullptr, SDL_MapRGB(screen.surface->format, 0, 0, 0));
    screen.redrawAll = true;
    return true;
}

// The parts of `pixels` to send: all of the frame after an expose or a
// resize, none when the caller knows it is the one shown; otherwise, on the
// window surface, the blocks in which it differs from what is shown, and
// for the renderer the whole frame if any pixel differs.
void changedParts(const uint16_t* pixels, bool sameAsShown, std::vector<sdl::FrameRect>& changed) {
    changed.clear();
    const sdl::FrameRect whole{0, 0, kFrameWidth, kFrameHeight};
    if (screen.redrawAll) {
        changed.push_back(whole);
        return;
    }
    if (sameAsShown) return;
    if (screen.renderer == nullptr && !screen.uploadWhole) {
        sdl::findChangedBlocks(pixels, screen.shown.data(), changed);
        return;
    }
    if (std::memcmp(pixels, screen.shown.data(), kFramePixels * sizeof(uint16_t)) != 0) changed.push_back(whole);
}

void showOnSurface(const uint16_t* pixels, const std::vector<sdl::FrameRect>& changed) {
    if (screen.surface == nullptr) return;
    if (SDL_MUSTLOCK(screen.surface)) SDL_LockSurface(screen.surface);
    screen.rects.clear();
    for (const sdl::FrameRect& block : changed) {
        sdl::upscaleBlock(screen.upscaler, pixels, block, screen.table.data(),
                          static_cast<uint8_t*>(screen.surface->pixels), screen.surface->pitch);
        const sdl::SurfaceRect r = sdl::surfaceRectOf(screen.upscaler, block);
        screen.rects.push_back(SDL_Rect{r.x, r.y, r.width, r.height});
    }
    if (SDL_MUSTLOCK(screen.surface)) SDL_UnlockSurface(screen.surface);
    // After an expose the letterbox borders are sent too.
    if (screen.redrawAll) screen.rects.assign(1, SDL_Rect{0, 0, screen.surface->w, screen.surface->h});
    SDL_UpdateWindowSurfaceRects(sdl::window(), screen.rects.data(), static_cast<int>(screen.rects.size()));
}

void showWithRenderer(const uint16_t* pixels) {
    SDL_UpdateTexture(screen.texture, nullptr, pixels, kFrameWidth * 2);
    SDL_SetRenderDrawColor(screen.renderer, 0, 0, 0, 255);
    SDL_RenderClear(screen.renderer);
    SDL_RenderCopy(screen.renderer, screen.texture, nullptr, nullptr);
    SDL_RenderPresent(screen.renderer);
}

}  // namespace

namespace sdl {
void releaseScreen() {
    if (screen.texture != nullptr) SDL_DestroyTexture(screen.texture);
    if (screen.renderer != nullptr) SDL_DestroyRenderer(screen.renderer);
    // The window surface is the window's own, released with it.
    screen = Screen{};
}

void screenNeedsRedraw(bool sizeChanged) {
    screen.redrawAll = true;
    if (sizeChanged && screen.renderer == nullptr) {
        std::string ignored;
        acquireSurface(ignored);
    }
}

intptr_t pointerInFrame(int windowX, int windowY) {
    // The renderer's logical size already turns window points into frame
    // pixels; on the surface the letterbox placement is undone here.
    if (screen.renderer != nullptr || screen.surface == nullptr) return pointerParam(windowX, windowY);
    const Placement& frame = screen.upscaler.placement;
    if (frame.width <= 0 || frame.height <= 0) return pointerParam(windowX, windowY);
    const auto toFrame = [](int point, int origin, int extent, int size) {
        const long offset = static_cast<long>(point) - origin;
        return static_cast<int>((offset < 0 ? offset * size - (extent - 1) : offset * size) / extent);
    };
    return pointerParam(toFrame(windowX, frame.left, frame.width, kFrameWidth),
                        toFrame(windowY, frame.top, frame.height, kFrameHeight));
}
}  // namespace sdl

bool openScreen(std::string& error) {
    const char* layout = std::getenv("SPRCUT_PIXEL_FORMAT");
    screen.layoutIs555 = layout != nullptr && std::strcmp(layout, "555") == 0;
    const char* upload = std::getenv("SPRCUT_FRAME_UPLOAD");
    screen.uploadWhole = upload != nullptr && std::strcmp(upload, "whole") == 0;
    if (sdl::windowIsForGpuRenderer()) {
        screen.renderer = SDL_CreateRenderer(sdl::window(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (screen.renderer != nullptr) return openRenderer(error);
        if (sdl::screenPathForced()) {
            error = std::string("SPRCUT_SCREEN=renderer, but no renderer can be made here: ") + SDL_GetError();
            return false;
        }
    }
    return acquireSurface(error);
}

void setPixelRgb(uint16_t* surface, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    if (x < 0 || y < 0 || x >= kFrameWidth || y >= kFrameHeight) return;
    surface[y * kFrameWidth + x] = packRgb(screen.layoutIs555 ? PixelFormat::Rgb555 : PixelFormat::Rgb565, r, g, b);
}

bool presentFrame(const uint16_t* pixels, FrameContent content) {
    changedParts(pixels, content == FrameContent::SameAsShown, screen.changed);
    const bool changed = !screen.changed.empty();
    if (changed) {
        if (screen.renderer != nullptr)
            showWithRenderer(pixels);
        else
            showOnSurface(pixels, screen.changed);
        for (const sdl::FrameRect& block : screen.changed)
            for (int y = block.top; y < block.bottom; ++y)
                std::memcpy(screen.shown.data() + y * kFrameWidth + block.left, pixels + y * kFrameWidth + block.left,
                            static_cast<std::size_t>(block.right - block.left) * sizeof(uint16_t));
        screen.redrawAll = false;
    }
    // Where nothing waited for a refresh (no vertical sync, or nothing to
    // show), keep to 60 Hz so the frame loop never spins free.
    const uint64_t now = nowMicros();
    if (screen.lastPresentMicros != 0 && now - screen.lastPresentMicros < kMinHonestVsyncMicros) {
        sleepUntil(screen.lastPresentMicros + kFrameMicros);
        screen.lastPresentMicros = nowMicros();
    } else {
        screen.lastPresentMicros = now;
    }
    return changed;
}

}  // namespace platform
