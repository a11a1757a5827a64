#pragma once
// Everything the editor keeps: one state record, the picture buffer, the
// capture of the pixels under the box, and the two sprites it shows.
#include <cstdint>
#include <vector>

#include "formats/limits.h"
#include "formats/pixel_format.h"
#include "formats/sprite_file.h"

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

// A sprite in memory, as the sprite files hold one.
using SpriteBlock = SpriteImage;

constexpr Pixel16 kBoxColourRgb555 = 0x7D00;
constexpr Pixel16 kBoxColourRgb565 = 0x3E80;

extern EditorState editor;
extern PixelFormat pixelFormat;

// The current picture: imageWidth pixels per row. Pictures are decoded into
// the spare buffer and the two are swapped once a picture decoded whole.
Pixel16* imageBuffer();
Pixel16* spareImageBuffer();
void swapImageBuffers();

// The pixels under the box as the last frame captured them.
extern Pixel16 captureBuffer[kImageCapacity];
extern int16_t captureWidth;
extern int16_t captureHeight;

extern SpriteBlock loadedSprite;
extern SpriteBlock panelSprite;

// Raised whenever the picture or the loaded sprite is replaced, so that a
// frame can tell it would draw exactly what it drew before.
extern uint32_t pictureChanges;
extern uint32_t loadedSpriteChanges;

Pixel16 defaultBoxColour(PixelFormat format);

// Every field back to its value at program start.
void resetEditorState();
