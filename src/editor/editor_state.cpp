#include "editor/editor_state.h"

#include <memory>

Editor editor;

Pixel16* imageBuffer() { return editor.imageBuffers[editor.currentImage].data(); }
Pixel16* spareImageBuffer() { return editor.imageBuffers[1 - editor.currentImage].data(); }
void growSpareImageBuffer(std::size_t pixels) {
    std::vector<Pixel16>& spare = editor.imageBuffers[1 - editor.currentImage];
    if (spare.size() < pixels) spare.resize(pixels);
}
void swapImageBuffers() {
    editor.currentImage = 1 - editor.currentImage;
    ++editor.pictureChanges;
    // The picture before a large one need not be kept at its size.
    std::vector<Pixel16>& old = editor.imageBuffers[1 - editor.currentImage];
    if (old.size() > kImageCapacity) {
        old.assign(kImageCapacity, 0);
        old.shrink_to_fit();
    }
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
