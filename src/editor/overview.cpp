#include "editor/overview.h"

#include <algorithm>

#include "editor/blit.h"
#include "editor/editor_state.h"
#include "editor/picture_view.h"
#include "formats/limits.h"

OverviewGeometry overviewGeometry(const EditorState& state) {
    OverviewGeometry g;
    const long w = state.imageWidth, h = state.imageHeight;
    if (w <= 0 || h <= 0) return g;
    // The largest size that fits the screen, the picture's own at most.
    if (w <= kFrameWidth && h <= kFrameHeight) {
        g.width = int(w), g.height = int(h);
    } else if (w * kFrameHeight >= h * kFrameWidth) {
        g.width = kFrameWidth, g.height = std::max(1, int(h * kFrameWidth / w));
    } else {
        g.height = kFrameHeight, g.width = std::max(1, int(w * kFrameHeight / h));
    }
    g.left = (kFrameWidth - g.width) / 2, g.top = (kFrameHeight - g.height) / 2;
    return g;
}

OverviewGeometry overviewGeometry() {
    Editor& editor = currentEditor();
    return overviewGeometry(editor);
}

namespace {

// A picture rectangle as an outline on the overview.
void outline(Pixel16* screen, const EditorState& state, const OverviewGeometry& g, long x, long y, long w, long h,
             Pixel16 colour) {
    const auto sx = [&](long v) { return g.left + int(v * g.width / state.imageWidth); };
    const auto sy = [&](long v) { return g.top + int(v * g.height / state.imageHeight); };
    const int x0 = sx(x), y0 = sy(y), x1 = std::max(x0 + 1, sx(x + w)), y1 = std::max(y0 + 1, sy(y + h));
    drawBoxOutline(screen, int16_t(x0), int16_t(y0), int16_t(x1 - x0), int16_t(y1 - y0), colour);
}

}  // namespace

void drawOverview(Pixel16* screen, const EditorState& state, const Pixel16* picture, PixelFormat format) {
    std::fill(screen, screen + kFrameWidth * kFrameHeight, Pixel16{0});
    const OverviewGeometry g = overviewGeometry(state);
    if (g.width <= 0) return;
    // Nearest pixels: each shown pixel takes the picture pixel under its
    // top-left corner.
    for (int y = 0; y < g.height; ++y) {
        const Pixel16* row =
            picture + std::size_t(long(y) * state.imageHeight / g.height) * std::size_t(state.imageWidth);
        Pixel16* out = screen + (g.top + y) * kFrameWidth + g.left;
        for (int x = 0; x < g.width; ++x) out[x] = row[long(x) * state.imageWidth / g.width];
    }
    // The part on the screen in white, the box in its own colour.
    const long viewX = std::max(0, -state.imageLeft), viewY = std::max(0, -state.imageTop);
    outline(screen, state, g, viewX, viewY, std::min<long>(kFrameWidth, state.imageWidth),
            std::min<long>(kFrameHeight, state.imageHeight), fromRgb888(format, 255, 255, 255));
    outline(screen, state, g, state.boxX - state.imageLeft, state.boxY - state.imageTop, state.boxWidth,
            state.boxHeight, state.boxColour);
}

void overviewClick(int x, int y) {
    Editor& editor = currentEditor();
    const OverviewGeometry g = overviewGeometry();
    if (g.width <= 0 || x < g.left || y < g.top || x >= g.left + g.width || y >= g.top + g.height) return;
    const int px = int(long(x - g.left) * editor.imageWidth / g.width);
    const int py = int(long(y - g.top) * editor.imageHeight / g.height);
    // The view on the place first: the box is placed in the view it will
    // be seen in, centred on the place, then kept inside the picture.
    viewPicturePoint(px, py);
    editor.boxX = int16_t(editor.imageLeft + px - editor.boxWidth / 2);
    editor.boxY = int16_t(editor.imageTop + py - editor.boxHeight / 2);
    followBox();
}
