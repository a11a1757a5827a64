#include "display/display.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

enum class BackBufferState { Free, Locked, LentToText };

constexpr std::size_t kBufferPixels = kFrameWidth * kFrameHeight;

struct DisplayDevice {
    bool open = false;
    Pixel16 buffers[2][kBufferPixels] = {};
    int backIndex = 1;
    BackBufferState state = BackBufferState::Free;
    std::vector<Pixel16> tilePixels;
    int tileWidth = 0;
    int tileHeight = 0;
    // Whether the back buffer was drawn to since it was last shown, and
    // whether the last present changed the screen. A back buffer left alone
    // holds the frame shown two presents ago; when the last present changed
    // nothing, that is the very frame on the screen now.
    bool backBufferDrawn = true;
    bool lastPresentChangedScreen = true;
    // The key of the frame each buffer holds; empty when unknown.
    std::string keys[2];
};

DisplayDevice device;

Pixel16* backBuffer() { return device.buffers[device.backIndex]; }

// A call out of order: fatal while debugging, refused otherwise.
bool allowed(bool condition, const char* what) {
#ifndef NDEBUG
    if (!condition) {
        std::fprintf(stderr, "display device misused: %s\n", what);
        std::abort();
    }
#else
    (void)what;
#endif
    return condition;
}

// The back buffer is being drawn to: the platform is to be told, and the
// frame it held has no key any more.
void markBackBufferDrawn() {
    device.backBufferDrawn = true;
    device.keys[device.backIndex].clear();
}

}  // namespace

bool openDisplay(std::string& error) {
    if (!platform::openScreen(error)) return false;
    device.open = true;
    return true;
}

PixelFormat probePixelFormat() {
    acquireTextDc();
    platform::setPixelRgb(backBuffer(), 0, 0, 255, 255, 255);
    releaseTextDc();
    Pixel16 value = 0;
    if (Pixel16* locked = lockBackBuffer()) {
        value = locked[0];
        unlockBackBuffer();
    }
    return value == 0xFFFF ? PixelFormat::Rgb565 : PixelFormat::Rgb555;
}

Pixel16* lockBackBuffer() {
    if (!allowed(device.open, "lockBackBuffer before openDisplay") ||
        !allowed(device.state == BackBufferState::Free, "lockBackBuffer while the back buffer is in use"))
        return nullptr;
    device.state = BackBufferState::Locked;
    markBackBufferDrawn();
    return backBuffer();
}

void unlockBackBuffer() {
    if (!allowed(device.state == BackBufferState::Locked, "unlockBackBuffer without a lock")) return;
    device.state = BackBufferState::Free;
}

void createTileSurface(const Pixel16* pixels, int16_t width, int16_t height) {
    if (width < 1 || height < 1) return;
    device.tileWidth = width;
    device.tileHeight = height;
    device.tilePixels.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
}

bool tileSurfaceReady() { return device.tileWidth >= kTileSize && device.tileHeight >= kTileSize; }

void blitTile(int32_t x, int32_t y) {
    if (!allowed(device.open && device.state == BackBufferState::Free, "blitTile while the back buffer is in use"))
        return;
    if (!tileSurfaceReady()) return;
    markBackBufferDrawn();
    const int32_t left = std::max<int32_t>(x, 0), right = std::min<int32_t>(x + kTileSize, kFrameWidth);
    const int32_t top = std::max<int32_t>(y, 0), bottom = std::min<int32_t>(y + kTileSize, kFrameHeight);
    if (left >= right || top >= bottom) return;
    Pixel16* target = backBuffer();
    const Pixel16* tile = device.tilePixels.data();
    if (right - left == kTileSize) {
        // A whole tile row: a copy of fixed size the compiler inlines.
        for (int32_t row = top; row < bottom; ++row)
            std::memcpy(target + row * kFrameWidth + left, tile + (row - y) * device.tileWidth,
                        kTileSize * sizeof(Pixel16));
        return;
    }
    for (int32_t row = top; row < bottom; ++row)
        std::memcpy(target + row * kFrameWidth + left, tile + (row - y) * device.tileWidth + (left - x),
                    static_cast<std::size_t>(right - left) * sizeof(Pixel16));
}

void acquireTextDc() {
    if (!allowed(device.open && device.state == BackBufferState::Free, "acquireTextDc while the back buffer is in use"))
        return;
    device.state = BackBufferState::LentToText;
    markBackBufferDrawn();
}

void releaseTextDc() {
    if (!allowed(device.state == BackBufferState::LentToText, "releaseTextDc without acquireTextDc")) return;
    device.state = BackBufferState::Free;
}

void drawText(int32_t x, int32_t y, const char* text, uint32_t r, uint32_t g, uint32_t b) {
    if (!allowed(device.state == BackBufferState::LentToText, "drawText without acquireTextDc")) return;
    const std::size_t length = std::strlen(text);
    if (length == 0) return;
    const platform::TextMask& mask = platform::rasterizeText(text, length);
    // The ink colour in the screen's own layout, as its drawing library makes it.
    Pixel16 scratch[1] = {0};
    platform::setPixelRgb(scratch, 0, 0, static_cast<uint8_t>(r & 0xFF), static_cast<uint8_t>(g & 0xFF),
                          static_cast<uint8_t>(b & 0xFF));
    const Pixel16 ink = scratch[0];
    // The rows and columns of the mask that land on the buffer.
    const int64_t firstRow = std::max<int64_t>(0, -static_cast<int64_t>(y));
    const int64_t endRow = std::min<int64_t>(mask.height, static_cast<int64_t>(kFrameHeight) - y);
    const int64_t firstColumn = std::max<int64_t>(0, -static_cast<int64_t>(x));
    const int64_t endColumn = std::min<int64_t>(mask.width, static_cast<int64_t>(kFrameWidth) - x);
    Pixel16* target = backBuffer();
    for (int64_t row = firstRow; row < endRow; ++row) {
        const uint8_t* coverage = mask.coverage.data() + row * mask.width;
        const int64_t lineStart = (y + row) * kFrameWidth + x;
        for (int64_t column = firstColumn; column < endColumn; ++column)
            if (coverage[column] >= 128) target[lineStart + column] = ink;
    }
}

void present() {
    if (!allowed(device.open && device.state == BackBufferState::Free, "present while the back buffer is in use"))
        return;
    using platform::FrameContent;
    const FrameContent content = device.backBufferDrawn            ? FrameContent::Drawn
                                 : device.lastPresentChangedScreen ? FrameContent::AsLastPresented
                                                                   : FrameContent::SameAsShown;
    device.lastPresentChangedScreen = platform::presentFrame(backBuffer(), content);
    device.backBufferDrawn = false;
    device.backIndex = 1 - device.backIndex;
}

void noteBackBufferKey(const std::string& key) { device.keys[device.backIndex] = key; }

bool bothBuffersHold(const std::string& key) { return !key.empty() && device.keys[0] == key && device.keys[1] == key; }

void forgetBufferKeys() { device.keys[0].clear(), device.keys[1].clear(); }

void resetDisplay() {
    // Built again in place, every field at its start value: a field added
    // later is reset with no further code, and the 1.2 MB of buffers are
    // zeroed without a temporary.
    device.~DisplayDevice();
    new (&device) DisplayDevice();
}
