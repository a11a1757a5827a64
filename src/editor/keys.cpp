#include "editor/keys.h"

#include <cstdio>

#include "editor/editor_state.h"
#include "editor/picture.h"
#include "editor/sprites.h"
#include "platform/platform.h"

namespace {

bool down(int virtualKey) { return platform::getKeyState(virtualKey) < 0; }

int16_t add16(int16_t value, int delta) { return static_cast<int16_t>(value + delta); }

// The sprite and picture numbers are signed 8-bit values kept within 0..100.
int8_t raiseNumber(int8_t number) {
    const auto raised = static_cast<int8_t>(number + 1);
    return raised >= 100 ? int8_t{100} : raised;
}
int8_t lowerNumber(int8_t number) {
    const auto lowered = static_cast<int8_t>(number - 1);
    return lowered < 0 ? int8_t{0} : lowered;
}

}  // namespace

void applyKeys() {
    using namespace platform;
    if (down(VK_LEFT)) editor.boxX = add16(editor.boxX, -1);
    if (down(VK_RIGHT)) editor.boxX = add16(editor.boxX, 1);
    if (down(VK_UP)) editor.boxY = add16(editor.boxY, -1);
    if (down(VK_DOWN)) editor.boxY = add16(editor.boxY, 1);
    if (down(VK_DELETE)) editor.boxWidth = add16(editor.boxWidth, -1);
    if (down(VK_NEXT)) editor.boxWidth = add16(editor.boxWidth, 1);
    if (down(VK_HOME)) editor.boxHeight = add16(editor.boxHeight, -1);
    if (down(VK_END)) editor.boxHeight = add16(editor.boxHeight, 1);
    if (down(VK_F9)) {
        editor.runMode = static_cast<int8_t>(1 - editor.runMode);
        sleepMs(100);
    }
    if (down(VK_F1)) editor.spriteNumber = raiseNumber(editor.spriteNumber);
    if (down(VK_F2)) editor.spriteNumber = lowerNumber(editor.spriteNumber);
    if (down(VK_F3)) {
        editor.imageNumber = raiseNumber(editor.imageNumber);
        loadPicture(editor.imageFileName);
    }
    if (down(VK_F4)) {
        editor.imageNumber = lowerNumber(editor.imageNumber);
        loadPicture(editor.imageFileName);
    }
    std::snprintf(editor.spriteFileName, sizeof editor.spriteFileName, "%d.SPR", editor.spriteNumber);
    if (down(VK_F5)) saveSprite();
    if (down(VK_F6)) {
        loadSprite();
        editor.spriteLoaded = 1;
    }
    if (down(VK_F9)) editor.boxColour = static_cast<Pixel16>(editor.boxColour + 1);
    if (down(VK_F10)) editor.boxColour = static_cast<Pixel16>(editor.boxColour - 1);
    if (down(VK_F8)) {
        editor.panelVisible = editor.panelVisible == 0 ? 1 : 0;
        sleepMs(200);
    }
}

void clampBox() {
    // Sums are formed in int, so no 16-bit overflow can flip a comparison.
    int x = editor.boxX, y = editor.boxY, width = editor.boxWidth, height = editor.boxHeight;
    const int left = editor.imageLeft, top = editor.imageTop;
    const int imageWidth = editor.imageWidth, imageHeight = editor.imageHeight;
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    if (width > imageWidth) width = imageWidth;
    if (height > imageHeight) height = imageHeight;
    if (x < left) x = left;
    if (y < top) y = top;
    if (x + width > left + imageWidth) x = left + imageWidth - width;
    if (y + height > top + imageHeight) y = top + imageHeight - height;
    editor.boxX = static_cast<int16_t>(x);
    editor.boxY = static_cast<int16_t>(y);
    editor.boxWidth = static_cast<int16_t>(width);
    editor.boxHeight = static_cast<int16_t>(height);
}
