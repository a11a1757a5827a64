#include "editor/frame_damage.h"

#include <algorithm>
#include <cstring>

#include "display/display.h"

namespace {

// Grown outward to the tile grid and cut to the screen; empty rectangles
// are dropped.
void addAligned(std::vector<ScreenRect>& rects, long left, long top, long right, long bottom) {
    auto down = [](long v) { return v >= 0 ? v / kTileSize * kTileSize : -((-v + kTileSize - 1) / kTileSize) * kTileSize; };
    auto up = [&](long v) { return down(v + kTileSize - 1); };
    const ScreenRect r{static_cast<int>(std::clamp(down(left), 0L, 640L)), static_cast<int>(std::clamp(down(top), 0L, 480L)),
                       static_cast<int>(std::clamp(up(right), 0L, 640L)), static_cast<int>(std::clamp(up(bottom), 0L, 480L))};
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

FrameInputs currentFrameInputs() { return FrameInputs{editor, pictureChanges, loadedSpriteChanges}; }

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
