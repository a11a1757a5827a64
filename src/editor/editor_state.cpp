#include "editor/editor_state.h"

#include <memory>
#include <new>

namespace {

// In static storage, where its buffers get the alignment the compiler gives
// large arrays (on the heap a frame's copies ran a fifth slower), and
// zeroed before the program starts.
Editor editorRecord;

}  // namespace

EditorSettings& editorSettings = editorRecord.settings;
WorkSettings& workSettings = editorRecord.settings.work;

Editor& currentEditor() { return editorRecord; }

Pixel16* imageBuffer() {
    Editor& editor = currentEditor();
    return editor.imageBuffers[editor.currentImage].data();
}
Pixel16* spareImageBuffer() {
    Editor& editor = currentEditor();
    return editor.imageBuffers[1 - editor.currentImage].data();
}
bool growSpareImageBuffer(std::size_t pixels) {
    Editor& editor = currentEditor();
    std::vector<Pixel16>& spare = editor.imageBuffers[1 - editor.currentImage];
    if (spare.size() >= pixels) return true;
    const std::size_t shown = editor.imageBuffers[editor.currentImage].size();
    const std::size_t limit = editor.settings.pictureMemoryLimit / sizeof(Pixel16);
    // What the spare held is not shown: it goes before more is asked for.
    std::vector<Pixel16>().swap(spare);
    if (shown > limit || pixels > limit - shown) return false;
    try {
        spare.resize(pixels);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void releaseLargeSpareImageBuffer() {
    Editor& editor = currentEditor();
    std::vector<Pixel16>& spare = editor.imageBuffers[1 - editor.currentImage];
    // Swapped with an empty one, as shrinking would ask for a new block.
    if (spare.size() > kImageCapacity) std::vector<Pixel16>().swap(spare);
}

void swapImageBuffers() {
    Editor& editor = currentEditor();
    editor.currentImage = 1 - editor.currentImage;
    ++editor.pictureChanges;
    // The picture before a large one need not be kept at its size.
    releaseLargeSpareImageBuffer();
}

Pixel16 defaultBoxColour(PixelFormat format) {
    return format == PixelFormat::Rgb565 ? kBoxColourRgb565 : kBoxColourRgb555;
}

void resetEditor() {
    // Rebuilt in place, value-initialised: the buffers are zeroed without a
    // 2 MB temporary, a field added later is reset with no further code,
    // and a reference to the editor taken before stays good. The settings
    // are the program's arguments, given before the entry runs and its
    // reset: they are built anew with the values they hold.
    const EditorSettings settings = editorRecord.settings;
    std::destroy_at(&editorRecord);
    std::construct_at(&editorRecord);
    editorRecord.settings = settings;
}
