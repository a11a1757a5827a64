#include "editor/frame_damage.h"

#include <algorithm>
#include <cstring>

#include "display/display.h"
#include "editor/editor_state.h"

namespace {

// Grown outward to the tile grid and cut to the screen; empty rectangles
// are dropped.
void addAligned(std::vector<ScreenRect>& rects, long left, long top, long right, long bottom) {
    const auto down = [](long v, long limit) {
        return static_cast<int>(std::clamp(v, 0L, limit) / kTileSize * kTileSize);
    };
    const auto up = [&](long v, long limit) { return down(std::min(v, limit) + kTileSize - 1, limit); };
    const ScreenRect r{down(left, kBackBufferWidth), down(top, kBackBufferHeight), up(right, kBackBufferWidth),
                       up(bottom, kBackBufferHeight)};
    if (r.left < r.right && r.top < r.bottom) rects.push_back(r);
}

// The four edges drawBoxOutline paints for this box.
void addOutline(std::vector<ScreenRect>& rects, const EditorState& s) {
    const long x = s.boxX, y = s.boxY, w = s.boxWidth, h = s.boxHeight;
    if (w > 0) {
        addAligned(rects, x, y, x + w, y + 1);
        addAligned(rects, x, y + h, x + w, y + h + 1);
    }
    if (h > 0) {
        addAligned(rects, x, y, x + 1, y + h);
        addAligned(rects, x + w, y, x + w + 1, y + h);
    }
}

bool sameBox(const EditorState& a, const EditorState& b) {
    return a.boxX == b.boxX && a.boxY == b.boxY && a.boxWidth == b.boxWidth && a.boxHeight == b.boxHeight;
}

}  // namespace

bool sameCapture(const FrameInputs& a, const FrameInputs& b) {
    return a.pictureChanges == b.pictureChanges && sameBox(a.state, b.state) &&
           a.state.imageLeft == b.state.imageLeft && a.state.imageTop == b.state.imageTop;
}

FrameInputs currentFrameInputs() { return FrameInputs{editor, editor.pictureChanges, editor.loadedSpriteChanges}; }

Damage damageBetween(const FrameInputs& before, const FrameInputs& now) {
    Damage damage;
    if (before.pictureChanges != now.pictureChanges || before.loadedSpriteChanges != now.loadedSpriteChanges)
        return damage;
    // Anything but the box, its colour and the sprite number damages all.
    EditorState rest = before.state;
    rest.boxX = now.state.boxX, rest.boxY = now.state.boxY;
    rest.boxWidth = now.state.boxWidth, rest.boxHeight = now.state.boxHeight;
    rest.boxColour = now.state.boxColour;
    rest.spriteNumber = now.state.spriteNumber;
    std::memcpy(rest.spriteFileName, now.state.spriteFileName, sizeof rest.spriteFileName);
    if (!(rest == now.state)) return damage;

    damage.whole = false;
    const EditorState &a = before.state, &b = now.state;
    const bool boxMoved = !sameBox(a, b);
    if (boxMoved || a.boxColour != b.boxColour) {
        addOutline(damage.rects, a);
        addOutline(damage.rects, b);
    }
    // The capture at the top left shows what lies under the box.
    if (boxMoved) {
        addAligned(damage.rects, 0, 0, a.boxWidth, a.boxHeight);
        addAligned(damage.rects, 0, 0, b.boxWidth, b.boxHeight);
    }
    // The panel shows the box and the sprite file's name. Its text is drawn
    // again in every frame that draws anything, so a frame always holds the
    // texts drawn into it.
    const bool nameChanged = std::memcmp(a.spriteFileName, b.spriteFileName, sizeof a.spriteFileName) != 0;
    if (b.panelVisible == 1 && (!damage.rects.empty() || nameChanged)) {
        damage.text = true;
        damage.rects.push_back(kPanelTextArea);
    }
    return damage;
}
