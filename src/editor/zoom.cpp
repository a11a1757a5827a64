/*
 * Draws the picture magnified around the box and maps frame pixels back to screen pixels.
 * zoomGeometry picks the scale and the picture pixel at the frame's top-left corner; drawing and
 * pointer mapping both rest on that pair, so they agree only while they use the same geometry.
 */
#include "editor/zoom.h"

#include <algorithm>

#include "display/display.h"
#include "editor/editor_state.h"

namespace {

constexpr int kMarginPixels = 4;  // picture pixels shown around the box, at least
// At scale 2 or 3 a grid line would cover half or a third of each picture pixel's width.
constexpr int kGridFromScale = 4;

struct Rgb {
    int r, g, b;
};

// Shifting leaves the low bits zero, so full white comes out as 248 or 252 per channel, not 255.
Rgb channelsOf(PixelFormat format, Pixel16 p) {
    if (format == PixelFormat::Rgb565) return {((p >> 11) & 31) << 3, ((p >> 5) & 63) << 2, (p & 31) << 3};
    return {((p >> 10) & 31) << 3, ((p >> 5) & 31) << 3, (p & 31) << 3};
}

bool isLight(PixelFormat format, Pixel16 p) {
    const Rgb c = channelsOf(format, p);
    // Green weighs most and blue least. A grey of 112 sums to 1120 and is light; 104 sums to 1040
    // and is dark.
    return c.r * 3 + c.g * 6 + c.b > 1100;
}

Pixel16 gridShade(PixelFormat format, Pixel16 p) {
    const Rgb c = channelsOf(format, p);
    if (isLight(format, p)) return fromRgb888(format, uint8_t(c.r * 3 / 4), uint8_t(c.g * 3 / 4), uint8_t(c.b * 3 / 4));
    // The cap matters for strong colours that still count as dark: pure blue is 248, and 248 + 48
    // would wrap to 40 in a byte.
    return fromRgb888(format, uint8_t(std::min(255, c.r + 48)), uint8_t(std::min(255, c.g + 48)),
                      uint8_t(std::min(255, c.b + 48)));
}

// Rounds down where plain division rounds toward zero: -1 by 8 gives -1, not 0. b must be
// positive.
int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The outline's pixel over `under`: black on light, white on dark.
void outlinePixel(PixelFormat format, Pixel16* screen, int x, int y) {
    if (x < 0 || y < 0 || x >= kFrameWidth || y >= kFrameHeight) return;
    Pixel16& p = screen[y * kFrameWidth + x];
    p = isLight(format, p) ? fromRgb888(format, 0, 0, 0) : fromRgb888(format, 255, 255, 255);
}

}  // namespace

ZoomGeometry zoomGeometry(const EditorState& state) {
    ZoomGeometry geometry;
    const int width = std::max<int>(state.boxWidth, 1), height = std::max<int>(state.boxHeight, 1);
    // The first scale that fits is the largest. A 64 x 64 box needs 72 pixels each way with
    // margins: 72 * 7 = 504 exceeds 480, 72 * 6 = 432 fits. If none fits, the default of 2 stays.
    for (int scale = 8; scale >= 2; --scale)
        if ((width + 2 * kMarginPixels) * scale <= kFrameWidth &&
            (height + 2 * kMarginPixels) * scale <= kFrameHeight) {
            geometry.scale = scale;
            break;
        }
    const int boxLeft = state.boxX - state.imageLeft, boxTop = state.boxY - state.imageTop;
    // Centres the box: at picture column 100, 64 wide, scale 6, left is 100 + 32 - 53 = 79.
    geometry.left = boxLeft + width / 2 - kFrameWidth / geometry.scale / 2;
    geometry.top = boxTop + height / 2 - kFrameHeight / geometry.scale / 2;
    return geometry;
}

ZoomGeometry zoomGeometry() {
    Editor& editor = currentEditor();
    return zoomGeometry(editor);
}

void drawZoomView(Pixel16* screen, const EditorState& state, const Pixel16* picture, PixelFormat format) {
    const ZoomGeometry geometry = zoomGeometry(state);
    const int s = geometry.scale;
    const Pixel16 outside = fromRgb888(format, 40, 40, 56);
    for (int y = 0; y < kFrameHeight; ++y) {
        const int py = geometry.top + y / s;
        const bool rowInside = py >= 0 && py < state.imageHeight;
        Pixel16* out = screen + y * kFrameWidth;
        for (int x = 0; x < kFrameWidth; ++x) {
            const int px = geometry.left + x / s;
            // The bounds are tested before the lookup, since the view may reach past the picture.
            Pixel16 p = rowInside && px >= 0 && px < state.imageWidth ? picture[py * state.imageWidth + px] : outside;
            if (s >= kGridFromScale && (x % s == 0 || y % s == 0)) p = gridShade(format, p);
            out[x] = p;
        }
    }
    // Around the magnified box, one pixel outside it.
    const int x0 = (state.boxX - state.imageLeft - geometry.left) * s,
              y0 = (state.boxY - state.imageTop - geometry.top) * s;
    const int x1 = x0 + state.boxWidth * s, y1 = y0 + state.boxHeight * s;
    // The rows take the corners and the columns leave them out. A corner drawn twice would flip,
    // because each pixel's colour depends on what is already there.
    for (int x = x0 - 1; x <= x1; ++x) outlinePixel(format, screen, x, y0 - 1), outlinePixel(format, screen, x, y1);
    for (int y = y0; y < y1; ++y) outlinePixel(format, screen, x0 - 1, y), outlinePixel(format, screen, x1, y);
}

void screenPointInZoom(const ZoomGeometry& geometry, int frameX, int frameY, int& screenX, int& screenY) {
    Editor& editor = currentEditor();
    // A pointer left of the frame gives a negative frameX, hence floorDiv.
    screenX = editor.imageLeft + geometry.left + floorDiv(frameX, geometry.scale);
    screenY = editor.imageTop + geometry.top + floorDiv(frameY, geometry.scale);
}
