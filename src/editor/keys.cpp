#include "editor/keys.h"

#include <algorithm>
#include <cstdio>

#include "editor/box_rules.h"
#include "editor/editor_state.h"
#include "editor/key_steps.h"
#include "editor/picture.h"
#include "editor/picture_view.h"
#include "editor/snap.h"
#include "editor/sprites.h"
#include "editor/view_state.h"
#include "editor/work_keys.h"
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

// Adds in int and keeps the result within 16 bits, for steps that may be
// many or large (a press count, a cell size).
int16_t addSaturated16(int16_t value, long delta) {
    return static_cast<int16_t>(std::clamp<long>(value + delta, -32768, 32767));
}

}  // namespace

void applyKeys() {
    Editor& editor = currentEditor();
    using namespace platform;
    beginWorkKeys();
    const uint32_t now = tickMs();
    // With Shift the box keys and F1-F4 act once per press (repeating while
    // held); Ctrl with an arrow steps by the box's own size. Without either,
    // every key acts once in every frame it is down. Presses are taken every
    // frame, so none made without Shift is spent later with it.
    const bool precise = down(VK_SHIFT);
    const bool byCell = down(VK_CONTROL);
    const auto times = [&](int vk) {
        const int steps = keySteps(vk, now, down(vk));
        return precise ? steps : (down(vk) ? 1 : 0);
    };
    const auto arrow = [&](int vk, int16_t& coordinate, int direction, int16_t cell) {
        const int steps = keySteps(vk, now, down(vk));
        if (byCell)
            coordinate = addSaturated16(coordinate, long{direction} * steps * cell);
        else if (precise)
            coordinate = addSaturated16(coordinate, long{direction} * steps);
        else if (down(vk))
            coordinate = add16(coordinate, direction);
    };
    arrow(VK_LEFT, editor.boxX, -1, editor.boxWidth);
    arrow(VK_RIGHT, editor.boxX, 1, editor.boxWidth);
    arrow(VK_UP, editor.boxY, -1, editor.boxHeight);
    arrow(VK_DOWN, editor.boxY, 1, editor.boxHeight);
    if (precise) {
        editor.boxWidth = addSaturated16(editor.boxWidth, times(VK_NEXT) - times(VK_DELETE));
        editor.boxHeight = addSaturated16(editor.boxHeight, times(VK_END) - times(VK_HOME));
    } else {
        if (times(VK_DELETE) != 0) editor.boxWidth = add16(editor.boxWidth, -1);
        if (times(VK_NEXT) != 0) editor.boxWidth = add16(editor.boxWidth, 1);
        if (times(VK_HOME) != 0) editor.boxHeight = add16(editor.boxHeight, -1);
        if (times(VK_END) != 0) editor.boxHeight = add16(editor.boxHeight, 1);
    }
    const int formPresses = takePresses(VK_F9);
    if (precise) {
        // Once per press, without the pause that a held F9 needs.
        if (formPresses % 2 == 1) editor.runMode = static_cast<int8_t>(1 - editor.runMode);
        editor.boxColour = static_cast<Pixel16>(editor.boxColour + formPresses);
    } else if (down(VK_F9)) {
        editor.runMode = static_cast<int8_t>(1 - editor.runMode);
        sleepMs(100);
    }
    for (int i = times(VK_F1); i > 0; --i) editor.spriteNumber = raiseNumber(editor.spriteNumber);
    for (int i = times(VK_F2); i > 0; --i) editor.spriteNumber = lowerNumber(editor.spriteNumber);
    if (const int steps = times(VK_F3); steps > 0) {
        for (int i = 0; i < steps; ++i) editor.imageNumber = raiseNumber(editor.imageNumber);
        loadPicture(editor.imageFileName);
    }
    if (const int steps = times(VK_F4); steps > 0) {
        for (int i = 0; i < steps; ++i) editor.imageNumber = lowerNumber(editor.imageNumber);
        loadPicture(editor.imageFileName);
    }
    std::snprintf(editor.spriteFileName, sizeof editor.spriteFileName, "%d.SPR", editor.spriteNumber);
    if (down(VK_F5)) saveSprite();
    if (down(VK_F6)) {
        loadSprite();
        editor.spriteLoaded = 1;
    }
    if (!precise && down(VK_F9)) editor.boxColour = static_cast<Pixel16>(editor.boxColour + 1);
    if (down(VK_F10)) editor.boxColour = static_cast<Pixel16>(editor.boxColour - 1);
    const int panelPresses = takePresses(VK_F8);
    if (precise) {
        // Once per press, without the pause that a held F8 needs.
        if (panelPresses % 2 == 1) editor.panelVisible = editor.panelVisible == 0 ? 1 : 0;
    } else if (down(VK_F8)) {
        editor.panelVisible = editor.panelVisible == 0 ? 1 : 0;
        sleepMs(200);
    }
    // Keys of their own, once per press whatever else is held.
    if (takePresses(VK_Z) % 2 == 1) editor.view.zoom = !editor.view.zoom;
    if (takePresses(VK_O) % 2 == 1) editor.view.overview = !editor.view.overview;
    if (takePresses(VK_C) > 0) centreViewOnBox();
    if (takePresses(VK_H) % 2 == 1) editor.view.help = !editor.view.help;
    for (int i = takePresses(VK_T); i > 0; --i) {
        clampBox();
        shrinkBoxToSprite();
    }
    for (int i = takePresses(VK_G); i > 0; --i) {
        clampBox();
        growBoxToObjects();
    }
    applyWorkKeys();
}
