#pragma once
// The editor's state record: the box, where the picture lies, the numbers
// and names of the two files, and the three switches. Small and copyable,
// so frames and tests can keep one to compare against.
#include <cstdint>

#include "formats/pixel_format.h"

struct EditorState {
    // The selection box, in screen pixels.
    int16_t boxX = 0;
    int16_t boxY = 0;
    int16_t boxWidth = 0;
    int16_t boxHeight = 0;
    Pixel16 boxColour = 0;
    // Where the current picture lies on the screen, and its size.
    int16_t imageLeft = 0;
    int16_t imageTop = 0;
    int16_t imageWidth = 0;
    int16_t imageHeight = 0;
    int8_t spriteNumber = 0;
    int8_t imageNumber = 0;
    char spriteFileName[12] = {};
    char imageFileName[12] = {};
    int8_t runMode = 0;       // 0: sprite files in raw form, 1: in run form
    int8_t spriteLoaded = 0;  // 1: the loaded sprite is shown
    int8_t panelVisible = 0;  // 1: the info panel is shown

    friend bool operator==(const EditorState&, const EditorState&) = default;
};

constexpr Pixel16 kBoxColourRgb555 = 0x7D00;
constexpr Pixel16 kBoxColourRgb565 = 0x3E80;

Pixel16 defaultBoxColour(PixelFormat format);
