#include "editor/snap.h"

#include <new>

#include "editor/editor_state.h"
#include "editor/report.h"
#include "formats/pixel_objects.h"

namespace {

// Both work in picture pixels; the result lies inside the picture, as
// the box always does.
void setBoxToPictureRect(const PixelObject& bounds) {
    Editor& editor = currentEditor();
    editor.boxX = static_cast<int16_t>(editor.imageLeft + bounds.left);
    editor.boxY = static_cast<int16_t>(editor.imageTop + bounds.top);
    editor.boxWidth = static_cast<int16_t>(bounds.right - bounds.left + 1);
    editor.boxHeight = static_cast<int16_t>(bounds.bottom - bounds.top + 1);
}

using BoundsSearch = bool (*)(const Pixel16* pixels, int width, int height, int left, int top, int right, int bottom,
                              PixelObject& bounds);

// Sets the box to what `search` finds from the box, in the current picture;
// leaves it when there is no picture or nothing is found.
void setBoxToFound(BoundsSearch search) {
    Editor& editor = currentEditor();
    if (editor.imageWidth <= 0 || editor.imageHeight <= 0) return;
    const int left = editor.boxX - editor.imageLeft, top = editor.boxY - editor.imageTop;
    PixelObject bounds;
    try {
        // The search marks the pixels it has seen: a bit each, 8 MB on the
        // largest picture.
        if (search(imageBuffer(), editor.imageWidth, editor.imageHeight, left, top, left + editor.boxWidth - 1,
                   top + editor.boxHeight - 1, bounds))
            setBoxToPictureRect(bounds);
    } catch (const std::bad_alloc&) {
        reportProblem("the box is left as it was: not enough memory to look for the objects in the picture");
    }
}

}  // namespace

void shrinkBoxToSprite() { setBoxToFound(nonZeroBounds); }

void growBoxToObjects() { setBoxToFound(objectsTouching); }
