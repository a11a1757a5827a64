// The screen on Win32: the 16-bit frame goes to the window as it is,
// through a top-down 16-bit DIB whose bit fields are the display's 555 or
// 565 layout, scaled by the largest whole factor that fits and centred on
// black. Only a frame that changed is sent.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/pixel_format.h"
#include "platform/win32/win32_window.h"
// clang-format off
#include <windows.h>
#include <dwmapi.h>
#include <timeapi.h>
// clang-format on

namespace platform {
namespace {

constexpr std::size_t kFramePixels = std::size_t{kFrameWidth} * kFrameHeight;

struct DibHeader {
    BITMAPINFOHEADER header;
    DWORD masks[3];
};

struct Placement {
    int left = 0, top = 0, width = kFrameWidth, height = kFrameHeight;
};

struct Screen {
    bool layoutIs555 = false;
    DibHeader dib{};
    std::vector<uint16_t> shown = std::vector<uint16_t>(kFramePixels);
    bool redrawAll = true;
    Placement placed;
    LARGE_INTEGER countsPerSecond{}, lastPresent{};
};

Screen screen;

constexpr int64_t kFrameMicros = 16667;  // 60 Hz

int64_t nowMicros() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart * 1000000 / screen.countsPerSecond.QuadPart;
}

Placement placementIn(const RECT& client) {
    const int width = client.right - client.left, height = client.bottom - client.top;
    int scale = std::min(width / kFrameWidth, height / kFrameHeight);
    if (scale < 1) scale = 1;
    Placement p;
    p.width = kFrameWidth * scale, p.height = kFrameHeight * scale;
    p.left = (width - p.width) / 2, p.top = (height - p.height) / 2;
    return p;
}

void show(const uint16_t* pixels) {
    const HWND window = win32::window();
    const HDC dc = GetDC(window);
    RECT client{};
    GetClientRect(window, &client);
    screen.placed = placementIn(client);
    if (screen.redrawAll) FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, screen.placed.left, screen.placed.top, screen.placed.width, screen.placed.height, 0, 0,
                  kFrameWidth, kFrameHeight, pixels, reinterpret_cast<const BITMAPINFO*>(&screen.dib), DIB_RGB_COLORS,
                  SRCCOPY);
    GdiFlush();
    ReleaseDC(window, dc);
}

// Presents that come back sooner than this did not wait for a refresh.
constexpr int64_t kMinHonestRefreshMicros = 8000;

// Waits for the desktop compositor's next frame, which follows the
// display's refresh; where that does not wait (no compositor, or one that
// returns at once), sleeps to the next 60 Hz tick after the last present
// instead. Sleep is precise to a millisecond once the timer resolution is
// raised.
void keepPace() {
    const int64_t last = screen.lastPresent.QuadPart;
    DwmFlush();
    const int64_t now = nowMicros();
    if (last != 0 && now - last < kMinHonestRefreshMicros)
        Sleep(static_cast<DWORD>((last + kFrameMicros - now) / 1000));
    screen.lastPresent.QuadPart = nowMicros();
}

}  // namespace

namespace win32 {

// The screen holds no handles of its own: the DIB is drawn from memory.
void releaseScreen() { screen = Screen{}; }

intptr_t pointerInFrame(int x, int y) {
    const Placement& p = screen.placed;
    const auto toFrame = [](int v, int start, int size, int frameSize) {
        const int scaled = v - start;
        return scaled >= 0 ? scaled * frameSize / size : -((-scaled * frameSize + size - 1) / size);
    };
    return pointerParam(toFrame(x, p.left, p.width, kFrameWidth), toFrame(y, p.top, p.height, kFrameHeight));
}

void screenNeedsRedraw() { screen.redrawAll = true; }

}  // namespace win32

bool openScreen(std::string&) {
    const char* layout = std::getenv("SPRCUT_PIXEL_FORMAT");
    screen.layoutIs555 = layout != nullptr && std::strcmp(layout, "555") == 0;
    BITMAPINFOHEADER& h = screen.dib.header;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = kFrameWidth;
    h.biHeight = -kFrameHeight;  // top-down, as the frame is stored
    h.biPlanes = 1;
    h.biBitCount = 16;
    h.biCompression = BI_BITFIELDS;
    if (screen.layoutIs555) {
        screen.dib.masks[0] = 0x7C00, screen.dib.masks[1] = 0x03E0, screen.dib.masks[2] = 0x001F;
    } else {
        screen.dib.masks[0] = 0xF800, screen.dib.masks[1] = 0x07E0, screen.dib.masks[2] = 0x001F;
    }
    QueryPerformanceFrequency(&screen.countsPerSecond);
    timeBeginPeriod(1);
    RECT client{};
    GetClientRect(win32::window(), &client);
    screen.placed = placementIn(client);
    return true;
}

void setPixelRgb(uint16_t* surface, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    if (x < 0 || y < 0 || x >= kFrameWidth || y >= kFrameHeight) return;
    surface[y * kFrameWidth + x] = packRgb(screen.layoutIs555 ? PixelFormat::Rgb555 : PixelFormat::Rgb565, r, g, b);
}

bool presentFrame(const uint16_t* pixels, FrameContent content) {
    const bool changed =
        screen.redrawAll || (content != FrameContent::SameAsShown &&
                             std::memcmp(screen.shown.data(), pixels, kFramePixels * sizeof(uint16_t)) != 0);
    if (changed) {
        show(pixels);
        std::memcpy(screen.shown.data(), pixels, kFramePixels * sizeof(uint16_t));
        screen.redrawAll = false;
    }
    keepPace();
    return changed;
}

}  // namespace platform
