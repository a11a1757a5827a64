#include "editor/editor_state.h"

#include <memory>

Editor editor;

Pixel16* imageBuffer() { return editor.imageBuffers[editor.currentImage]; }
Pixel16* spareImageBuffer() { return editor.imageBuffers[1 - editor.currentImage]; }
void swapImageBuffers() {
    editor.currentImage = 1 - editor.currentImage;
    ++editor.pictureChanges;
}

Pixel16 defaultBoxColour(PixelFormat format) {
    return format == PixelFormat::Rgb565 ? kBoxColourRgb565 : kBoxColourRgb555;
}

void resetEditor() {
    // Rebuilt in place: value-initialised, so the buffers are zeroed without
    // a 2 MB temporary, and a field added later cannot be left out.
    std::destroy_at(&editor);
    std::construct_at(&editor);
}
