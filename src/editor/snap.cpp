#include "editor/snap.h"

#include "editor/editor_state.h"
#include "formats/pixel_objects.h"

namespace {

// Both work in picture pixels; the result lies inside the picture, as
// the box always does.
void setBoxToPictureRect(const PixelObject& bounds) {
    editor.boxX = static_cast<int16_t>(editor.imageLeft + bounds.left);
    editor.boxY = static_cast<int16_t>(editor.imageTop + bounds.top);
    editor.boxWidth = static_cast<int16_t>(bounds.right - bounds.left + 1);
    editor.boxHeight = static_cast<int16_t>(bounds.bottom - bounds.top + 1);
}

struct PictureBox {
    int left, top, right, bottom;
};

PictureBox boxInPicture() {
    const int left = editor.boxX - editor.imageLeft, top = editor.boxY - editor.imageTop;
    return {left, top, left + editor.boxWidth - 1, top + editor.boxHeight - 1};
}

}  // namespace

void shrinkBoxToSprite() {
    if (editor.imageWidth <= 0 || editor.imageHeight <= 0) return;
    const PictureBox box = boxInPicture();
    PixelObject bounds;
    if (nonZeroBounds(imageBuffer(), editor.imageWidth, editor.imageHeight, box.left, box.top, box.right, box.bottom,
                      bounds))
        setBoxToPictureRect(bounds);
}

void growBoxToObjects() {
    if (editor.imageWidth <= 0 || editor.imageHeight <= 0) return;
    const PictureBox box = boxInPicture();
    PixelObject bounds;
    if (objectsTouching(imageBuffer(), editor.imageWidth, editor.imageHeight, box.left, box.top, box.right, box.bottom,
                        bounds))
        setBoxToPictureRect(bounds);
}
