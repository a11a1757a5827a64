#include "editor/mouse.h"

#include <algorithm>
#include <cstdlib>

#include "editor/editor_state.h"
#include "editor/overview.h"
#include "editor/picture_view.h"
#include "editor/view_state.h"
#include "editor/work_keys.h"
#include "editor/zoom.h"
#include "platform/platform.h"

namespace {

// The screen pixel under frame pixel (x, y): the same in the plain view; in
// the magnified view, through the view as the drag found it.
void screenPoint(int frameX, int frameY, int& x, int& y) {
    Editor& editor = currentEditor();
    if (!editor.view.zoom) {
        x = frameX, y = frameY;
        return;
    }
    screenPointInZoom(editor.view.zoomAtPress, frameX, frameY, x, y);
}

int clampTo(int value, int low, int high) { return std::max(low, std::min(value, high)); }

// The box from the drag's anchor to (x, y), both ends inside the picture.
void drawBoxTo(int x, int y) {
    Editor& editor = currentEditor();
    const int left = editor.imageLeft, top = editor.imageTop;
    const int right = left + editor.imageWidth - 1, bottom = top + editor.imageHeight - 1;
    x = clampTo(x, left, right), y = clampTo(y, top, bottom);
    const int ax = clampTo(editor.view.anchorX, left, right), ay = clampTo(editor.view.anchorY, top, bottom);
    editor.boxX = static_cast<int16_t>(std::min(ax, x));
    editor.boxY = static_cast<int16_t>(std::min(ay, y));
    editor.boxWidth = static_cast<int16_t>(std::abs(x - ax) + 1);
    editor.boxHeight = static_cast<int16_t>(std::abs(y - ay) + 1);
}

// The box moved by the pointer's travel since the press; the frame keeps it
// inside the picture, as it does for the keys.
void moveBoxBy(int dx, int dy) {
    Editor& editor = currentEditor();
    editor.boxX = static_cast<int16_t>(clampTo(editor.view.boxAtPressX + dx, -32768, 32767));
    editor.boxY = static_cast<int16_t>(clampTo(editor.view.boxAtPressY + dy, -32768, 32767));
}

void beginDrag(MouseDrag drag, int frameX, int frameY) {
    Editor& editor = currentEditor();
    editor.view.zoomAtPress = zoomGeometry();
    editor.view.drag = drag;
    editor.view.dragMoved = false;
    screenPoint(frameX, frameY, editor.view.anchorX, editor.view.anchorY);
    editor.view.boxAtPressX = editor.boxX, editor.view.boxAtPressY = editor.boxY;
}

void followPointer(int frameX, int frameY) {
    Editor& editor = currentEditor();
    int x, y;
    screenPoint(frameX, frameY, x, y);
    // A click without travel leaves the box as it was.
    if (x != editor.view.anchorX || y != editor.view.anchorY) editor.view.dragMoved = true;
    if (editor.view.drag == MouseDrag::DrawBox && editor.view.dragMoved && editor.imageWidth > 0 &&
        editor.imageHeight > 0)
        drawBoxTo(x, y);
    if (editor.view.drag == MouseDrag::MoveBox) moveBoxBy(x - editor.view.anchorX, y - editor.view.anchorY);
}

void showPointer(uint32_t now) {
    Editor& editor = currentEditor();
    if (!editor.view.pointerShown) platform::showCursor();
    editor.view.pointerShown = true;
    editor.view.lastMotionMs = now;
}

}  // namespace

void mouseMessage(uint32_t message, intptr_t lParam, uint32_t now) {
    Editor& editor = currentEditor();
    using namespace platform;
    const int x = pointerX(lParam), y = pointerY(lParam);
    switch (message) {
        case WM_MOUSEMOVE:
            // The first position may come from the pointer merely lying over
            // the new window; only a change of it is the mouse being used.
            if (editor.view.pointerKnown && (x != editor.view.pointerX || y != editor.view.pointerY)) showPointer(now);
            editor.view.pointerKnown = true, editor.view.pointerX = x, editor.view.pointerY = y;
            if (editor.view.drag != MouseDrag::None) followPointer(x, y);
            break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            showPointer(now);
            if (editor.view.overview) {  // a place on the whole picture
                if (message == WM_LBUTTONDOWN) overviewClick(x, y);
                break;
            }
            if (message == WM_LBUTTONDOWN && takePivotClick(x, y)) break;
            beginDrag(message == WM_LBUTTONDOWN ? MouseDrag::DrawBox : MouseDrag::MoveBox, x, y);
            break;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            if ((message == WM_LBUTTONUP) == (editor.view.drag == MouseDrag::DrawBox) &&
                editor.view.drag != MouseDrag::None) {
                followPointer(x, y);
                editor.view.drag = MouseDrag::None;
            }
            break;
        default: break;
    }
}

void mouseWheel(int turn, bool across) {
    Editor& editor = currentEditor();
    constexpr int kNotch = 120;
    editor.view.wheelTurn += turn;
    const int notches = editor.view.wheelTurn / kNotch;
    editor.view.wheelTurn -= notches * kNotch;
    if (notches != 0) scrollView(-notches, across);
}

void hideRestingPointer(uint32_t now) {
    Editor& editor = currentEditor();
    if (!editor.view.pointerShown || editor.view.drag != MouseDrag::None ||
        now - editor.view.lastMotionMs < kPointerHideMs)
        return;
    platform::hideCursor();
    editor.view.pointerShown = false;
}

bool pointerShown() {
    Editor& editor = currentEditor();
    return editor.view.pointerShown;
}
