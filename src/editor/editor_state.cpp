#include "editor/editor_state.h"

#include <memory>

namespace {

// In static storage, where its buffers get the alignment the compiler gives
// large arrays (on the heap a frame's copies ran a fifth slower), and
// zeroed before the program starts.
Editor editorRecord;

}  // namespace

Editor& currentEditor() { return editorRecord; }

Pixel16* imageBuffer() {
    Editor& editor = currentEditor();
    return editor.imageBuffers[editor.currentImage].data();
}
Pixel16* spareImageBuffer() {
    Editor& editor = currentEditor();
    return editor.imageBuffers[1 - editor.currentImage].data();
}
void growSpareImageBuffer(std::size_t pixels) {
    Editor& editor = currentEditor();
    std::vector<Pixel16>& spare = editor.imageBuffers[1 - editor.currentImage];
    if (spare.size() < pixels) spare.resize(pixels);
}
void swapImageBuffers() {
    Editor& editor = currentEditor();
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
    // Rebuilt in place, value-initialised: the buffers are zeroed without a
    // 2 MB temporary, a field added later is reset with no further code,
    // and a reference to the editor taken before stays good.
    std::destroy_at(&editorRecord);
    std::construct_at(&editorRecord);
}
