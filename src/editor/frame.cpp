#include "editor/frame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "display/display.h"
#include "editor/blit.h"
#include "editor/editor_state.h"
#include "editor/keys.h"

// "box X", "box Y", "box width", "box height", "sprite file", "picture file"
// in Korean, as code page 949 bytes.
const char* const kPanelLabels[6] = {
    "\xB9\xDA\xBD\xBA     X :",
    "\xB9\xDA\xBD\xBA     Y :",
    "\xB9\xDA\xBD\xBA    \xC6\xF8 :",
    "\xB9\xDA\xBD\xBA\xB3\xF4\xC0\xCC :",
    "SPR \xC6\xC4\xC0\xCF :",
    "PCX \xC6\xC4\xC0\xCF :",
};

namespace {

constexpr int kPanelLabelX = 490;
constexpr int kPanelValueX = 565;
constexpr int kPanelFirstRowY = 17;
constexpr int kPanelRowStep = 16;

void fillRow(Pixel16* screen, long y, long x0, long x1, Pixel16 colour) {
    if (y < 0 || y >= kBackBufferHeight) return;
    x0 = std::max<long>(x0, 0);
    x1 = std::min<long>(x1, kBackBufferWidth);
    if (x0 < x1) std::fill(screen + y * kBackBufferWidth + x0, screen + y * kBackBufferWidth + x1, colour);
}

void fillColumn(Pixel16* screen, long x, long y0, long y1, Pixel16 colour) {
    if (x < 0 || x >= kBackBufferWidth) return;
    y0 = std::max<long>(y0, 0);
    y1 = std::min<long>(y1, kBackBufferHeight);
    for (long y = y0; y < y1; ++y) screen[y * kBackBufferWidth + x] = colour;
}

// True when the tile at (x, y) lies wholly under the picture, which is
// drawn opaque over it.
bool hiddenByPicture(int x, int y) {
    if (editor.imageWidth <= 0 || editor.imageHeight <= 0) return false;
    const long left = editor.imageLeft, top = editor.imageTop;
    return x >= left && y >= top && x + kTileSize <= left + editor.imageWidth &&
           y + kTileSize <= top + editor.imageHeight;
}

void drawBackground() {
    if (tileSurfaceReady()) {
        for (int y = 0; y < kBackBufferHeight; y += kTileSize)
            for (int x = 0; x < kBackBufferWidth; x += kTileSize)
                if (!hiddenByPicture(x, y)) blitTile(x, y);
    } else if (Pixel16* screen = lockBackBuffer()) {
        // Without a tile the background is black, never a stale frame.
        std::fill(screen, screen + kBackBufferWidth * kBackBufferHeight, Pixel16{0});
        unlockBackBuffer();
    }
}

void drawSprite(Pixel16* screen, const SpriteBlock& sprite, int left, int top) {
    if (sprite.width <= 0 || sprite.height <= 0) return;
    copyOpaque(screen, sprite.pixels.data(), sprite.width, left, top, sprite.width, sprite.height);
}

void drawPanelText() {
    acquireTextDc();
    const uint32_t red = 255, green = 0, blue = editor.runMode == 1 ? 255 : 0;
    for (int row = 0; row < 6; ++row)
        drawText(kPanelLabelX, kPanelFirstRowY + kPanelRowStep * row, kPanelLabels[row], red, green, blue);
    char numbers[4][8];
    std::snprintf(numbers[0], sizeof numbers[0], "%d", editor.boxX);
    std::snprintf(numbers[1], sizeof numbers[1], "%d", editor.boxY);
    std::snprintf(numbers[2], sizeof numbers[2], "%d", editor.boxWidth);
    std::snprintf(numbers[3], sizeof numbers[3], "%d", editor.boxHeight);
    const char* values[6] = {numbers[0], numbers[1], numbers[2], numbers[3], editor.spriteFileName,
                             editor.imageFileName};
    for (int row = 0; row < 6; ++row)
        drawText(kPanelValueX, kPanelFirstRowY + kPanelRowStep * row, values[row], red, green, blue);
    releaseTextDc();
}

// Everything a frame's pixels are made of that can change while the editor
// runs; the tile and the panel sprite are read once at start.
struct FrameInputs {
    EditorState state;
    uint32_t pictureChanges = 0;
    uint32_t loadedSpriteChanges = 0;
    bool operator==(const FrameInputs&) const = default;
};

// The inputs of the last two frames, newest first. With a flip chain of two
// the back buffer holds the frame before the last one.
struct FrameHistory {
    FrameInputs frames[2];
    int known = 0;
};

FrameHistory history;

FrameInputs currentInputs() { return FrameInputs{editor, pictureChanges, loadedSpriteChanges}; }

// True when the last two frames were made of these very inputs: the back
// buffer then already holds this frame, the capture buffer its capture, and
// the screen shows it.
bool sameAsLastTwoFrames(const FrameInputs& inputs) {
    return history.known == 2 && history.frames[0] == inputs && history.frames[1] == inputs;
}

void remember(const FrameInputs& inputs) {
    history.frames[1] = history.frames[0];
    history.frames[0] = inputs;
    history.known = std::min(history.known + 1, 2);
}

}  // namespace

void forgetFrameHistory() { history = FrameHistory{}; }

void captureBox(int16_t x, int16_t y, int16_t width, int16_t height) {
    captureWidth = width;
    captureHeight = height;
    if (width <= 0 || height <= 0) return;
    const long column0 = static_cast<long>(x) - editor.imageLeft;
    const long row0 = static_cast<long>(y) - editor.imageTop;
    // Guards the buffer should the box ever lie outside the picture.
    if (column0 < 0 || row0 < 0 || column0 + width > editor.imageWidth || row0 + height > editor.imageHeight) {
        captureWidth = captureHeight = 0;
        return;
    }
    const Pixel16* picture = imageBuffer();
    for (long r = 0; r < height; ++r)
        std::memcpy(captureBuffer + r * width, picture + (row0 + r) * editor.imageWidth + column0,
                    static_cast<std::size_t>(width) * sizeof(Pixel16));
}

void drawBoxOutline(Pixel16* screen, int16_t x, int16_t y, int16_t width, int16_t height, Pixel16 colour) {
    const long left = x, top = y;
    if (width > 0) {
        fillRow(screen, top, left, left + width, colour);
        fillRow(screen, top + height, left, left + width, colour);
    }
    if (height > 0) {
        fillColumn(screen, left, top, top + height, colour);
        fillColumn(screen, left + width, top, top + height, colour);
    }
}

void composeFrameLayers() {
    drawBackground();
    if (Pixel16* screen = lockBackBuffer()) {
        captureBox(editor.boxX, editor.boxY, editor.boxWidth, editor.boxHeight);
        if (editor.imageWidth > 0 && editor.imageHeight > 0)
            copyOpaque(screen, imageBuffer(), editor.imageWidth, editor.imageLeft, editor.imageTop,
                       editor.imageWidth, editor.imageHeight);
        if (captureWidth > 0 && captureHeight > 0)
            copyTransparent(screen, captureBuffer, captureWidth, 0, 0, captureWidth, captureHeight);
        if (editor.spriteLoaded == 1)
            drawSprite(screen, loadedSprite, 639 - loadedSprite.width, 479 - loadedSprite.height);
        if (editor.panelVisible == 1) drawSprite(screen, panelSprite, 640 - panelSprite.width, 0);
        drawBoxOutline(screen, editor.boxX, editor.boxY, editor.boxWidth, editor.boxHeight, editor.boxColour);
        unlockBackBuffer();
    }
}

void composeFrame() {
    composeFrameLayers();
    if (editor.panelVisible == 1) drawPanelText();
}

void runFrame() {
    applyKeys();
    clampBox();
    const FrameInputs inputs = currentInputs();
    // Drawing it again would give the same pixels: the back buffer is shown
    // as it stands, and the display device sees it was not drawn to.
    if (!sameAsLastTwoFrames(inputs)) composeFrame();
    remember(inputs);
    present();
}
