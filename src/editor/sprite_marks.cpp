/*
 * Handles the name and pivot of each sprite number: typing or placing them, storing them and
 * drawing them. An edit in progress lives in MarkEditing; once finished it goes through keepMarks,
 * which changes the number's cut list record or, where that is not possible, leaves the mark
 * pending for the next F5. marksOf combines these sources for display. While a pivot is being
 * placed, notePivotBox has to run before the keys move the box and applyPivotKeys after them.
 */
#include "editor/sprite_marks.h"

#include <algorithm>
#include <functional>

#include "display/display.h"
#include "editor/cut_list_file.h"
#include "editor/editor_state.h"
#include "editor/report.h"
#include "editor/zoom.h"
#include "platform/platform.h"

namespace {

// The farthest the arrow movement in applyPivotKeys can take a pivot from the box's top left
// corner, in either direction on each axis.
constexpr int kPivotReach = 32767;

// True when the record is of the box shown: its picture and rectangle.
bool recordsShownBox(const CutRecord& record) {
    // The comparison is with the last captured rectangle, not with boxX and boxY, which are in
    // frame coordinates.
    const Editor& editor = currentEditor();
    return record.picture == editor.work.watch.capturedPicture && record.x == editor.captureX &&
           record.y == editor.captureY && record.width == editor.captureWidth && record.height == editor.captureHeight;
}

// Gives the number's record (or its waiting marks) a change, and says so.
// A change of the box shown (a pivot, a point of it) reaches a record of
// another box only with the F5 that records this one.
void keepMarks(int number, const std::function<void(CutRecord&)>& change, const std::string& what,
               bool ofShownBox = false) {
    Editor& editor = currentEditor();
    startCutList();
    currentCutList(true);
    SpriteMarks& pending = editor.work.marks.pending[number];
    // Runs the change on a scratch record filled from the pending marks, then copies back only
    // what it altered. Naming a sprite thus leaves a waiting pivot alone, and the same change
    // function serves records and pending marks.
    const auto changePending = [&] {
        CutRecord marks;
        marks.name = pending.name, marks.hasPivot = pending.hasPivot;
        marks.pivotX = pending.pivotX, marks.pivotY = pending.pivotY;
        const CutRecord before = marks;
        change(marks);
        if (marks.name != before.name) pending.hasName = true, pending.name = marks.name;
        if (marks.hasPivot != before.hasPivot || marks.pivotX != before.pivotX || marks.pivotY != before.pivotY)
            pending.hasPivot = marks.hasPivot, pending.pivotX = marks.pivotX, pending.pivotY = marks.pivotY;
    };
    const CutRecord* existing = recordOf(number);
    if (existing == nullptr) {
        changePending();
        reportProblem(what + "; kept for the record the next F5 of " + spriteFileOf(number) + " makes");
        return;
    }
    // A pivot is counted from the box's corner. Put into a record of another rectangle, the same
    // numbers would point at a different pixel of the picture.
    if (ofShownBox && !recordsShownBox(*existing)) {
        changePending();
        reportProblem(what + " in the box shown; kept for the next F5 of " + spriteFileOf(number) +
                      ", since its record is of " + existing->picture + " x " + std::to_string(existing->x) + ", y " +
                      std::to_string(existing->y) + ", " + std::to_string(existing->width) + " x " +
                      std::to_string(existing->height));
        return;
    }
    std::string why;
    const bool kept = changeCutList(
        [&](CutList& list) {
            // The record is looked up afresh in the list being changed instead of being reached
            // through `existing`; if the number has no record there, nothing is added.
            if (const CutRecord* record = findRecord(list, number)) {
                CutRecord changed = *record;
                change(changed);
                putRecord(list, changed);
            }
        },
        why);
    if (kept) {
        reportProblem(what + " in " + kCutListFileName);
        return;
    }
    // The mark outlives a failed list change as a pending one, which recordOfCapture merges into
    // the record at the next save.
    changePending();
    reportProblem(what + "; " + kCutListFileName + " not updated (" + why + "): kept for the next F5");
}

// Why `name` cannot name `number`, with the names waiting for F5 too.
std::string nameRefusal(int number, const std::string& name) {
    Editor& editor = currentEditor();
    const CutListCache& cache = currentCutList(true);
    if (std::string problem = nameProblem(cache.list, number, name); !problem.empty()) return problem;
    for (int other = 0; other <= kLastSpriteNumber; ++other) {
        const SpriteMarks& marks = editor.work.marks.pending[other];
        // The number itself is skipped, so giving a sprite the name it already has waiting is not
        // a clash.
        if (other != number && marks.hasName && marks.name == name)
            return name + " already names " + spriteFileOf(other);
    }
    return "";
}

void keepName(int number, const std::string& name) {
    const std::string file = spriteFileOf(number);
    // An empty name removes the name, and several sprites may be without one, so the check for
    // clashes does not apply.
    if (!name.empty()) {
        if (const std::string problem = nameRefusal(number, name); !problem.empty()) {
            reportProblem("name not kept for " + file + ": " + problem);
            return;
        }
    }
    keepMarks(
        number, [&](CutRecord& r) { r.name = name; },
        name.empty() ? file + " has no name now" : file + " is named " + name);
}

void keepPivot(int number, bool set, int x, int y) {
    const std::string file = spriteFileOf(number);
    // The last argument is `set`: a pivot that is placed depends on the box shown, while removing
    // one does not and may reach a record of any box.
    keepMarks(
        number, [&](CutRecord& r) { r.hasPivot = set, r.pivotX = x, r.pivotY = y; },
        set ? file + "'s pivot is " + std::to_string(x) + ", " + std::to_string(y) : file + " has no pivot now", set);
}

void endPlacing(bool keep) {
    Editor& editor = currentEditor();
    MarkEditing& m = editor.work.marks;
    // Does nothing when no pivot is being placed, so beginNaming can call it without asking first.
    if (!m.placingPivot) return;
    m.placingPivot = false;
    if (keep) keepPivot(m.pivotNumber, true, m.pivotX, m.pivotY);
}

char typedCharacter(int vk, bool shift) {
    using namespace platform;
    // Letter keys arrive as capitals: 'C' without shift becomes 'C' - 'A' + 'a' = 'c'. A result of
    // 0 means that the key types nothing a name may hold, as with a shifted digit.
    if (vk >= 'A' && vk <= 'Z') return static_cast<char>(shift ? vk : vk - 'A' + 'a');
    if (vk >= '0' && vk <= '9' && !shift) return static_cast<char>(vk);
    if (vk == VK_OEM_MINUS) return shift ? '_' : '-';
    if (vk == VK_OEM_PERIOD && !shift) return '.';
    return 0;
}

void drawCrossArm(Pixel16* screen, int x, int y, Pixel16 colour) {
    // Each pixel is checked on its own, so a cross partly off the frame still shows the rest of
    // its arms.
    if (x >= 0 && y >= 0 && x < kFrameWidth && y < kFrameHeight) screen[y * kFrameWidth + x] = colour;
}

}  // namespace

ShownMarks marksOf(int spriteNumber) {
    Editor& editor = currentEditor();
    ShownMarks shown;
    // The number indexes the pending array below, so one outside 0 to kLastSpriteNumber gets empty
    // marks.
    if (spriteNumber < 0 || spriteNumber > kLastSpriteNumber) return shown;
    if (const CutRecord* record = recordOf(spriteNumber)) {
        shown.name = record->name;
        shown.hasPivot = record->hasPivot, shown.pivotX = record->pivotX, shown.pivotY = record->pivotY;
    }
    const SpriteMarks& pending = editor.work.marks.pending[spriteNumber];
    // Later sources override earlier ones: first the record, then the pending marks, then the
    // pivot being placed at this moment.
    if (pending.hasName) shown.name = pending.name;
    if (pending.hasPivot) shown.hasPivot = true, shown.pivotX = pending.pivotX, shown.pivotY = pending.pivotY;
    const MarkEditing& m = editor.work.marks;
    if (m.placingPivot && m.pivotNumber == spriteNumber)
        shown.hasPivot = true, shown.pivotX = m.pivotX, shown.pivotY = m.pivotY;
    return shown;
}

void beginNaming() {
    Editor& editor = currentEditor();
    MarkEditing& m = editor.work.marks;
    // A pivot still being placed is kept, not dropped, before the typing starts.
    endPlacing(true);
    m.naming = true;
    // The number is fixed now, so the typed name goes to this sprite even if the current number
    // changes before Enter.
    m.namingNumber = editor.spriteNumber;
    m.typed = marksOf(editor.spriteNumber).name;
}

bool naming() {
    Editor& editor = currentEditor();
    return editor.work.marks.naming;
}

// Returns true when the naming field has used the key, and false when the key is left for other
// uses.
bool typeIntoName(int virtualKey, bool shift) {
    Editor& editor = currentEditor();
    MarkEditing& m = editor.work.marks;
    if (!m.naming) return false;
    using namespace platform;
    if (virtualKey == VK_RETURN) {
        m.naming = false;
        keepName(m.namingNumber, m.typed);
    } else if (virtualKey == VK_TAB) {
        m.naming = false;
    } else if (virtualKey == VK_BACK) {
        if (!m.typed.empty()) m.typed.pop_back();
    } else if (const char c = typedCharacter(virtualKey, shift); c != 0) {
        // At the length limit the character is dropped, but the key still counts as used.
        if (m.typed.size() < static_cast<std::size_t>(kMaxSpriteNameBytes)) m.typed += c;
    } else {
        return false;
    }
    return true;
}

void drawNameField() {
    Editor& editor = currentEditor();
    const MarkEditing& m = editor.work.marks;
    if (!m.naming) return;
    constexpr int kTop = 436, kBottom = 458;
    if (Pixel16* screen = lockBackBuffer()) {
        const Pixel16 field = fromRgb888(editor.pixelFormat, 16, 24, 40),
                      edge = fromRgb888(editor.pixelFormat, 200, 200, 120);
        for (int y = kTop; y < kBottom; ++y)
            for (int x = 0; x < kFrameWidth; ++x)
                screen[y * kFrameWidth + x] = y == kTop || y == kBottom - 1 ? edge : field;
        unlockBackBuffer();
    }
    // The text follows the fill, which would otherwise paint over it.
    acquireTextDc();
    const std::string line = "Name of " + spriteFileOf(m.namingNumber) + ": " + m.typed + "_";
    drawText(8, kTop + 3, line.c_str(), 255, 230, 120);
    drawText(400, kTop + 3, "Enter keeps, Tab leaves it", 200, 200, 200);
    releaseTextDc();
}

void togglePlacingPivot() {
    Editor& editor = currentEditor();
    MarkEditing& m = editor.work.marks;
    // A second press ends the placing and keeps the pivot.
    if (m.placingPivot) return endPlacing(true);
    if (editor.imageWidth <= 0 || editor.imageHeight <= 0) {
        reportProblem("no pivot to place: no picture is shown");
        return;
    }
    const ShownMarks shown = marksOf(editor.spriteNumber);
    m.placingPivot = true;
    m.pivotNumber = editor.spriteNumber;
    // Without an earlier pivot it starts at the middle of the box, rounded down: 16 for a box 33
    // wide.
    m.pivotX = shown.hasPivot ? shown.pivotX : editor.boxWidth / 2;
    m.pivotY = shown.hasPivot ? shown.pivotY : editor.boxHeight / 2;
}

bool placingPivot() {
    Editor& editor = currentEditor();
    return editor.work.marks.placingPivot;
}

void notePivotBox() {
    Editor& editor = currentEditor();
    MarkEditing& m = editor.work.marks;
    // applyPivotKeys measures the movement of the keys against this snapshot and restores the box
    // from it.
    m.boxX = editor.boxX, m.boxY = editor.boxY, m.boxWidth = editor.boxWidth, m.boxHeight = editor.boxHeight;
    m.pictureChanges = editor.pictureChanges;
}

void applyPivotKeys(int enterPresses, int backspacePresses) {
    Editor& editor = currentEditor();
    MarkEditing& m = editor.work.marks;
    if (!m.placingPivot) return;
    // Another picture or sprite number: the pivot placed so far is kept.
    if (m.pictureChanges != editor.pictureChanges || m.pivotNumber != editor.spriteNumber) return endPlacing(true);
    // The distance the keys moved the box is given to the pivot instead. If the box went from 100
    // to 103, a pivot at 16 moves to 19 and the box returns to 100.
    m.pivotX = std::clamp(m.pivotX + editor.boxX - m.boxX, -kPivotReach, kPivotReach);
    m.pivotY = std::clamp(m.pivotY + editor.boxY - m.boxY, -kPivotReach, kPivotReach);
    // The size is restored as well, so resizing keys have no lasting effect on the box during
    // placing.
    editor.boxX = m.boxX, editor.boxY = m.boxY, editor.boxWidth = m.boxWidth, editor.boxHeight = m.boxHeight;
    // Backspace wins over Enter in the same frame. It clears the flag itself because
    // endPlacing(true) would store the pivot that is to be removed.
    if (backspacePresses > 0) {
        m.placingPivot = false;
        keepPivot(m.pivotNumber, false, 0, 0);
    } else if (enterPresses > 0) {
        endPlacing(true);
    }
}

bool pivotClick(int frameX, int frameY) {
    Editor& editor = currentEditor();
    MarkEditing& m = editor.work.marks;
    if (!m.placingPivot) return false;
    int x = frameX, y = frameY;
    if (editor.view.zoom) screenPointInZoom(zoomGeometry(), frameX, frameY, x, y);
    // A click at x = 110 with the box at 100 gives pivot 10. One outside the box moves nothing,
    // yet is still reported as used.
    if (x >= editor.boxX && y >= editor.boxY && x < editor.boxX + editor.boxWidth && y < editor.boxY + editor.boxHeight)
        m.pivotX = x - editor.boxX, m.pivotY = y - editor.boxY;
    return true;
}

void drawPivotCross(Pixel16* screen) {
    Editor& editor = currentEditor();
    if (editor.imageWidth <= 0 || editor.imageHeight <= 0) return;
    const ShownMarks shown = marksOf(editor.spriteNumber);
    if (!shown.hasPivot) return;
    // The pivot pixel's middle on the frame, and the gap around it: the
    // pixel itself stays in sight.
    long x = editor.boxX + shown.pivotX, y = editor.boxY + shown.pivotY;
    int gap = 1;
    if (editor.view.zoom) {
        const ZoomGeometry g = zoomGeometry();
        // At scale 8, a pixel 5 columns right of g.left covers 40 to 47 on the frame and its
        // middle is 44. The gap of 5 starts the arms at 39 and 49, just outside it.
        x = (x - editor.imageLeft - g.left) * g.scale + g.scale / 2;
        y = (y - editor.imageTop - g.top) * g.scale + g.scale / 2;
        gap = g.scale / 2 + 1;
    }
    if (x < -16 || y < -16 || x > kFrameWidth + 16 || y > kFrameHeight + 16) return;
    const Pixel16 colour =
        placingPivot() ? fromRgb888(editor.pixelFormat, 0, 255, 255) : fromRgb888(editor.pixelFormat, 255, 255, 0);
    const int cx = static_cast<int>(x), cy = static_cast<int>(y);
    // Each arm is five pixels long; without zoom it covers distances 1 to 5 from the pivot.
    for (int d = gap; d < gap + 5; ++d) {
        drawCrossArm(screen, cx - d, cy, colour), drawCrossArm(screen, cx + d, cy, colour);
        drawCrossArm(screen, cx, cy - d, colour), drawCrossArm(screen, cx, cy + d, colour);
    }
}

// Each part starts with a comma, so the text can be appended to a sentence, and it is empty when
// there are no marks.
std::string marksText(int spriteNumber) {
    const ShownMarks shown = marksOf(spriteNumber);
    std::string text;
    if (!shown.name.empty()) text += ", name " + shown.name;
    if (shown.hasPivot) text += ", pivot " + std::to_string(shown.pivotX) + ", " + std::to_string(shown.pivotY);
    return text;
}
