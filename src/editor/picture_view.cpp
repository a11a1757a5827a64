/*
 * Decides where a picture larger than the screen lies, so that the box stays in sight. Moves of
 * the view go through placePicture, which limits the picture's place and carries the box along.
 * Scrolling and jumping then put the box back where it was on the screen, and followBox has the
 * last word, shifting the picture again if the box needs it.
 */
#include "editor/picture_view.h"

#include <algorithm>

#include "editor/box_rules.h"
#include "editor/editor_state.h"
#include "formats/limits.h"

namespace {

constexpr int kScrollStep = 64;

bool viewFollows() {
    Editor& editor = currentEditor();
    return largeView() || editor.view.viewMoved;
}

// The view's bounds on one axis: a picture wider than the screen may lie
// from `screen - size` to 0; one that fits stays where loadPicture put it.
int placeWithin(int place, int size, int screen, int centred) {
    // On a 640 wide screen a 1000 wide picture may lie from -360 to 0, so no empty strip shows at
    // either side.
    if (size <= screen) return centred;
    return std::clamp(place, screen - size, 0);
}

// Puts the picture at (left, top), the box keeping its place in the
// picture.
void placePicture(int left, int top) {
    Editor& editor = currentEditor();
    // The box is stored in frame coordinates, so its offset in the picture must be taken before
    // imageLeft and imageTop change.
    const int boxInPictureX = editor.boxX - editor.imageLeft, boxInPictureY = editor.boxY - editor.imageTop;
    editor.imageLeft =
        static_cast<int16_t>(placeWithin(left, editor.imageWidth, kFrameWidth, (kFrameWidth - editor.imageWidth) / 2));
    editor.imageTop = static_cast<int16_t>(
        placeWithin(top, editor.imageHeight, kFrameHeight, (kFrameHeight - editor.imageHeight) / 2));
    editor.boxX = static_cast<int16_t>(editor.imageLeft + boxInPictureX);
    editor.boxY = static_cast<int16_t>(editor.imageTop + boxInPictureY);
}

}  // namespace

bool largeView(const EditorSettings& settings, const EditorState& state) {
    // Negative sizes count as 0 here; converted to size_t unchanged they would become huge and
    // pass for a large picture.
    const auto pixels = static_cast<std::size_t>(std::max<int>(state.imageWidth, 0)) *
                        static_cast<std::size_t>(std::max<int>(state.imageHeight, 0));
    return settings.largePictures || pixels > kImageCapacity;
}

bool largeView() {
    Editor& editor = currentEditor();
    return largeView(editor.settings, editor);
}

void followBox() {
    Editor& editor = currentEditor();
    if (!viewFollows()) return;
    limitBoxToScreen();
    clampBox();
    int left = editor.imageLeft, top = editor.imageTop;
    if (editor.boxX < 0) left -= editor.boxX;
    // A box from 600 to 700 reaches 60 past 640, so the picture moves 60 to the left and takes the
    // box to 540.
    if (editor.boxX + editor.boxWidth > kFrameWidth) left -= editor.boxX + editor.boxWidth - kFrameWidth;
    if (editor.boxY < 0) top -= editor.boxY;
    if (editor.boxY + editor.boxHeight > kFrameHeight) top -= editor.boxY + editor.boxHeight - kFrameHeight;
    placePicture(left, top);
}

void centreViewOnBox() {
    Editor& editor = currentEditor();
    // Set before followBox, which otherwise returns at once for a picture not shown as a large
    // one.
    editor.view.viewMoved = true;
    const int boxCentreX = editor.boxX - editor.imageLeft + editor.boxWidth / 2;
    const int boxCentreY = editor.boxY - editor.imageTop + editor.boxHeight / 2;
    placePicture(kFrameWidth / 2 - boxCentreX, kFrameHeight / 2 - boxCentreY);
    followBox();
}

void scrollView(int steps, bool across) {
    Editor& editor = currentEditor();
    editor.view.viewMoved = true;
    // The box moves through the picture with the view, keeping its place on
    // the screen, as far as the picture lets both.
    const int boxScreenX = editor.boxX, boxScreenY = editor.boxY;
    if (across)
        placePicture(editor.imageLeft - steps * kScrollStep, editor.imageTop);
    else
        placePicture(editor.imageLeft, editor.imageTop - steps * kScrollStep);
    editor.boxX = static_cast<int16_t>(boxScreenX), editor.boxY = static_cast<int16_t>(boxScreenY);
    followBox();
}

void viewPicturePoint(int x, int y) {
    Editor& editor = currentEditor();
    editor.view.viewMoved = true;
    const int boxScreenX = editor.boxX, boxScreenY = editor.boxY;
    // For x = 1000 the left edge goes to 320 - 1000 = -680, subject to the limits in placeWithin.
    placePicture(kFrameWidth / 2 - x, kFrameHeight / 2 - y);
    editor.boxX = static_cast<int16_t>(boxScreenX), editor.boxY = static_cast<int16_t>(boxScreenY);
    followBox();
}
