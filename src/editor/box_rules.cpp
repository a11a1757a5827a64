/*
 * Corrects the editor's box in place. clampBox fits its size and position to the picture, while
 * limitBoxToScreen caps only the size and leaves the position alone.
 */
#include "editor/box_rules.h"

#include <algorithm>

#include "editor/editor_state.h"
#include "formats/limits.h"

void clampBox() {
    Editor& editor = currentEditor();
    // Sums are formed in int, so no 16-bit overflow can flip a comparison.
    int x = editor.boxX, y = editor.boxY, width = editor.boxWidth, height = editor.boxHeight;
    const int left = editor.imageLeft, top = editor.imageTop;
    const int imageWidth = editor.imageWidth, imageHeight = editor.imageHeight;
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    // Comes after the minimum of 1, so a picture of width 0 leaves a box of width 0.
    if (width > imageWidth) width = imageWidth;
    if (height > imageHeight) height = imageHeight;
    if (x < left) x = left;
    if (y < top) y = top;
    // Relies on the capped width, or x could end up left of the picture. With left 0, imageWidth
    // 100 and width 32, x = 90 becomes 68.
    if (x + width > left + imageWidth) x = left + imageWidth - width;
    if (y + height > top + imageHeight) y = top + imageHeight - height;
    editor.boxX = static_cast<int16_t>(x);
    editor.boxY = static_cast<int16_t>(y);
    editor.boxWidth = static_cast<int16_t>(width);
    editor.boxHeight = static_cast<int16_t>(height);
}

void limitBoxToScreen() {
    Editor& editor = currentEditor();
    editor.boxWidth = static_cast<int16_t>(std::min<int>(editor.boxWidth, kFrameWidth));
    editor.boxHeight = static_cast<int16_t>(std::min<int>(editor.boxHeight, kFrameHeight));
}
