#include "editor/frame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "display/display.h"
#include "editor/blit.h"
#include "editor/box_rules.h"
#include "editor/editor_state.h"
#include "editor/frame_inputs.h"
#include "editor/help_card.h"
#include "editor/keys.h"
#include "editor/mouse.h"
#include "editor/overview.h"
#include "editor/picture_view.h"
#include "editor/report.h"
#include "editor/view_state.h"
#include "editor/work_keys.h"
#include "editor/zoom.h"
#include "platform/platform.h"

// "box X", "box Y", "box width", "box height", "sprite file", "picture file"
// in Korean, as code page 949 bytes.
const char* const kPanelLabels[6] = {
    "\xB9\xDA\xBD\xBA     X :",           "\xB9\xDA\xBD\xBA     Y :", "\xB9\xDA\xBD\xBA    \xC6\xF8 :",
    "\xB9\xDA\xBD\xBA\xB3\xF4\xC0\xCC :", "SPR \xC6\xC4\xC0\xCF :",   "PCX \xC6\xC4\xC0\xCF :",
};

namespace {

constexpr int kPanelLabelX = 490;
constexpr int kPanelValueX = 565;
constexpr int kPanelFirstRowY = 17;
constexpr int kPanelRowStep = 16;

// True when the tile at (x, y) lies wholly under the picture, which is
// drawn opaque over it.
bool hiddenByPicture(const EditorState& state, int x, int y) {
    if (state.imageWidth <= 0 || state.imageHeight <= 0) return false;
    const long left = state.imageLeft, top = state.imageTop;
    return x >= left && y >= top && x + kTileSize <= left + state.imageWidth &&
           y + kTileSize <= top + state.imageHeight;
}

// The tiles, but those under the picture. Without a tile the background is
// black, never a stale frame.
void drawBackground(const EditorState& state) {
    if (tileSurfaceReady()) {
        for (int y = 0; y < kFrameHeight; y += kTileSize)
            for (int x = 0; x < kFrameWidth; x += kTileSize)
                if (!hiddenByPicture(state, x, y)) blitTile(x, y);
    } else if (Pixel16* screen = lockBackBuffer()) {
        std::fill(screen, screen + kFrameWidth * kFrameHeight, Pixel16{0});
        unlockBackBuffer();
    }
}

void drawSprite(Pixel16* screen, const SpriteImage& sprite, int left, int top) {
    if (sprite.width <= 0 || sprite.height <= 0) return;
    copyOpaque(screen, sprite.pixels.data(), sprite.width, left, top, sprite.width, sprite.height);
}

// The bottom-right corner's last pixel, where the loaded sprite ends.
constexpr int kLastColumn = kFrameWidth - 1, kLastRow = kFrameHeight - 1;

// The pixels under the box, as the frame took them for F5: made from the
// frame's own box and picture, they are the frame's product, not an input.
struct Capture {
    const Pixel16* pixels;
    int16_t width, height;
};

Capture takeCapture(const EditorState& state) {
    Editor& editor = currentEditor();
    captureBox(state.boxX, state.boxY, state.boxWidth, state.boxHeight);
    return Capture{editor.captureBuffer, editor.captureWidth, editor.captureHeight};
}

// Every pixel layer, bottom up.
void drawLayers(const FrameInputs& inputs, const Capture& capture) {
    const EditorState& state = inputs.state;
    drawBackground(state);
    if (Pixel16* screen = lockBackBuffer()) {
        if (state.imageWidth > 0 && state.imageHeight > 0)
            copyOpaque(screen, inputs.picture, state.imageWidth, state.imageLeft, state.imageTop, state.imageWidth,
                       state.imageHeight);
        if (capture.width > 0 && capture.height > 0)
            copyTransparent(screen, capture.pixels, capture.width, 0, 0, capture.width, capture.height);
        if (const SpriteImage* corner = inputs.cornerSprite)
            drawSprite(screen, *corner, kLastColumn - corner->width, kLastRow - corner->height);
        if (state.panelVisible == 1)
            drawSprite(screen, *inputs.panelSprite, kFrameWidth - inputs.panelSprite->width, 0);
        drawBoxOutline(screen, state.boxX, state.boxY, state.boxWidth, state.boxHeight, state.boxColour);
        drawWorkMarks(screen);
        unlockBackBuffer();
    }
}

void drawPanelText(const FrameInputs& inputs) {
    const EditorState& state = inputs.state;
    acquireTextDc();
    const uint32_t red = 255, green = 0, blue = state.runMode == 1 ? 255 : 0;
    for (int row = 0; row < 6; ++row)
        drawText(kPanelLabelX, kPanelFirstRowY + kPanelRowStep * row, kPanelLabels[row], red, green, blue);
    char numbers[4][8];
    // A picture shown as a large one has its box in picture pixels, the
    // numbers `sprtool cut` takes, whatever its size.
    const bool inPicture = largeView(inputs.settings, state);
    std::snprintf(numbers[0], sizeof numbers[0], "%d", inPicture ? state.boxX - state.imageLeft : state.boxX);
    std::snprintf(numbers[1], sizeof numbers[1], "%d", inPicture ? state.boxY - state.imageTop : state.boxY);
    std::snprintf(numbers[2], sizeof numbers[2], "%d", state.boxWidth);
    std::snprintf(numbers[3], sizeof numbers[3], "%d", state.boxHeight);
    const char* values[6] = {numbers[0], numbers[1], numbers[2], numbers[3], state.spriteFileName, state.imageFileName};
    for (int row = 0; row < 6; ++row)
        drawText(kPanelValueX, kPanelFirstRowY + kPanelRowStep * row, values[row], red, green, blue);
    releaseTextDc();
}

void composePlainFrame(const FrameInputs& inputs, bool withPanelText) {
    drawLayers(inputs, takeCapture(inputs.state));
    if (withPanelText && inputs.state.panelVisible == 1) drawPanelText(inputs);
}

// The magnified view or the help card: drawn whole, over a capture taken as
// the plain view takes it, so that F5 saves the same pixels.
void drawOverlaidFrame(const FrameInputs& inputs) {
    const EditorState& state = inputs.state;
    if (inputs.overview) {
        takeCapture(state);
        if (Pixel16* screen = lockBackBuffer()) {
            drawOverview(screen, state, inputs.picture, inputs.pixelFormat);
            unlockBackBuffer();
        }
    } else if (inputs.zoom) {
        takeCapture(state);
        if (Pixel16* screen = lockBackBuffer()) {
            drawZoomView(screen, state, inputs.picture, inputs.pixelFormat);
            drawWorkMarks(screen);
            if (state.panelVisible == 1)
                drawSprite(screen, *inputs.panelSprite, kFrameWidth - inputs.panelSprite->width, 0);
            unlockBackBuffer();
        }
        if (state.panelVisible == 1) drawPanelText(inputs);
    } else {
        composePlainFrame(inputs, true);
    }
    if (inputs.help) {
        if (Pixel16* screen = lockBackBuffer()) {
            drawHelpCardBackground(screen, inputs);
            unlockBackBuffer();
        }
        drawHelpCardText(inputs);
    }
    drawWorkOverlay();
}

}  // namespace

void captureBox(int16_t x, int16_t y, int16_t width, int16_t height) {
    Editor& editor = currentEditor();
    editor.captureWidth = width;
    editor.captureHeight = height;
    if (width <= 0 || height <= 0) return;
    const long column0 = static_cast<long>(x) - editor.imageLeft;
    const long row0 = static_cast<long>(y) - editor.imageTop;
    // Guards the buffer should the box ever lie outside the picture.
    if (column0 < 0 || row0 < 0 || column0 + width > editor.imageWidth || row0 + height > editor.imageHeight) {
        editor.captureWidth = editor.captureHeight = 0;
        return;
    }
    editor.captureX = static_cast<int>(column0), editor.captureY = static_cast<int>(row0);
    editor.capturePicture = editor.pictureChanges;
    const Pixel16* picture = imageBuffer();
    for (long r = 0; r < height; ++r)
        std::memcpy(editor.captureBuffer + r * width, picture + (row0 + r) * editor.imageWidth + column0,
                    static_cast<std::size_t>(width) * sizeof(Pixel16));
}

void composeFrameLayers() { composePlainFrame(frameInputs(), false); }

void composeFrame() { composePlainFrame(frameInputs(), true); }

void runFrame() {
    // Each command that reads a file says so itself when memory runs
    // short; anything else ends this frame's commands here, before the
    // drawing, and the editor goes on.
    try {
        applyKeys();
    } catch (const std::bad_alloc&) {
        reportProblem("not enough memory for the last command; what it did not finish is left as it was");
    }
    clampBox();
    followBox();
    hideRestingPointer(platform::tickMs());
    const FrameInputs inputs = frameInputs();
    if (inputs.zoom || inputs.help || inputs.overview || inputs.naming) {
        drawOverlaidFrame(inputs);
        present();
        return;
    }
    // A frame whose inputs did not change is not drawn again: both buffers
    // hold it, and the last frame took its capture. Any other is drawn
    // whole, capture included. The display device sees whether the back
    // buffer was drawn to and tells the screen.
    const std::string key = frameKey(inputs);
    if (!bothBuffersHold(key)) composePlainFrame(inputs, true);
    noteBackBufferKey(key);
    present();
}
