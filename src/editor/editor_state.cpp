#include "editor/editor_state.h"

#include <cstring>

#include "editor/frame.h"
#include "editor/key_steps.h"
#include "editor/view_state.h"

EditorState editor;
EditorView view;
PixelFormat pixelFormat = PixelFormat::Rgb565;
Pixel16 captureBuffer[kImageCapacity];
int16_t captureWidth = 0;
int16_t captureHeight = 0;
SpriteBlock loadedSprite;
SpriteBlock panelSprite;
uint32_t pictureChanges = 0;
uint32_t loadedSpriteChanges = 0;

namespace {
Pixel16 imageBuffers[2][kImageCapacity];
int currentImage = 0;
}  // namespace

Pixel16* imageBuffer() { return imageBuffers[currentImage]; }
Pixel16* spareImageBuffer() { return imageBuffers[1 - currentImage]; }
void swapImageBuffers() {
    currentImage = 1 - currentImage;
    ++pictureChanges;
}

Pixel16 defaultBoxColour(PixelFormat format) {
    return format == PixelFormat::Rgb565 ? kBoxColourRgb565 : kBoxColourRgb555;
}

void resetEditorState() {
    editor = EditorState{};
    pixelFormat = PixelFormat::Rgb565;
    std::memset(captureBuffer, 0, sizeof captureBuffer);
    captureWidth = captureHeight = 0;
    loadedSprite = SpriteBlock{};
    panelSprite = SpriteBlock{};
    std::memset(imageBuffers, 0, sizeof imageBuffers);
    currentImage = 0;
    pictureChanges = loadedSpriteChanges = 0;
    view = EditorView{};
    forgetKeySteps();
    forgetFrameHistory();
}
