/*
 * Joins the names, pivots, preview, undo and file watching to the editor's frame. beginWorkKeys
 * has to run before the box keys and applyWorkKeys after them, because placing a pivot works from
 * how the box changed in between. The remaining functions supply what the frame draws, its key and
 * the help card, mostly by passing the call on to the module that owns the state.
 */
#include "editor/work_keys.h"

#include "display/display.h"
#include "editor/animation_preview.h"
#include "editor/cut_list_file.h"
#include "editor/editor_state.h"
#include "editor/file_watch.h"
#include "editor/key_help.h"
#include "editor/key_steps.h"
#include "editor/save_record.h"
#include "editor/sprite_marks.h"
#include "platform/platform.h"

namespace {

// Scans the slot of every sprite number; a name or a pivot alone is enough to count.
bool anyMarksWaiting() {
    Editor& editor = currentEditor();
    for (const SpriteMarks& marks : editor.work.marks.pending)
        if (marks.hasName || marks.hasPivot) return true;
    return false;
}

// Whether any of the work is in use, so that the help card shows it.
bool workInUse() {
    Editor& editor = currentEditor();
    const WorkState& work = editor.work;
    return keepingCutList() || work.watch.on || work.preview.source != AnimationPreview::Source::Off ||
           work.marks.naming || work.marks.placingPivot || work.undo.armed || anyMarksWaiting();
}

// Gives an empty string when there is no list and none is being kept, which the help column takes
// as no line at all.
std::string cutListLine() {
    const CutListCache& cache = currentCutList();
    switch (cache.state) {
        case CutListCache::State::Read:
            return std::string(kCutListFileName) + ": " + std::to_string(cache.list.records.size()) +
                   (cache.list.records.size() == 1 ? " record" : " records");
        case CutListCache::State::Refused: return std::string(kCutListFileName) + ": cannot be read";
        case CutListCache::State::Missing: break;
    }
    return keepingCutList() ? std::string(kCutListFileName) + ": from the next F5" : "";
}

}  // namespace

void beginWorkKeys() {
    Editor& editor = currentEditor();
    FileWatch& watch = editor.work.watch;
    // The setting is copied once only; copying it each frame would undo what W switched.
    if (!watch.settingsTaken) watch.settingsTaken = true, watch.on = editor.settings.work.watchFiles;
    noteShownFiles();
    notePivotBox();
}

void applyWorkKeys() {
    using namespace platform;
    // Enter and Backspace go first, so they act on a placing already under way and not on one that
    // P starts in this same frame.
    applyPivotKeys(takePresses(VK_RETURN), takePresses(VK_BACK));
    if (takePresses(VK_N) > 0) beginNaming();
    // Two presses within one frame cancel out, so only an odd count switches. N and U act once
    // however many presses came in.
    if (takePresses(VK_P) % 2 == 1) togglePlacingPivot();
    if (takePresses(VK_U) > 0) undoLastOverwrite();
    for (int i = takePresses(VK_A); i > 0; --i) stepPreviewSource();
    const int faster = takePresses(VK_OEM_PLUS) + takePresses(VK_ADD);
    const int slower = takePresses(VK_OEM_MINUS) + takePresses(VK_SUBTRACT);
    // Main and keypad keys are summed and only the difference counts: three faster and one slower
    // change the rate by 2, equal numbers leave it alone.
    if (faster != slower) changePreviewRate(faster - slower);
    if (takePresses(VK_W) % 2 == 1) toggleWatching();
    // A negative state means the key is down at this moment, which a count of presses cannot tell.
    noteSaveKeyState(getKeyState(VK_F5) < 0);
    watchShownFiles();
}

bool takeTypedKey(int virtualKey) { return typeIntoName(virtualKey, platform::getKeyState(platform::VK_SHIFT) < 0); }

bool takePivotClick(int frameX, int frameY) { return pivotClick(frameX, frameY); }

const SpriteImage* cornerSprite() {
    Editor& editor = currentEditor();
    // A preview frame wins over F6's sprite. The loaded sprite is returned as a pointer into the
    // editor's state, so the caller must not free it.
    if (const SpriteImage* frame = previewFrame()) return frame;
    return editor.spriteLoaded == 1 ? &editor.loadedSprite : nullptr;
}

void drawWorkMarks(Pixel16* screen) { drawPivotCross(screen); }

bool workOverlayShown() { return naming(); }

void drawWorkOverlay() { drawNameField(); }

std::string workFrameKey() {
    Editor& editor = currentEditor();
    std::string key = previewKey();
    const ShownMarks shown = marksOf(editor.spriteNumber);
    // The pivot's place and the placing state become part of the key, as in " pivot 16 40
    // placing", so moving the cross gives a different key.
    if (shown.hasPivot)
        key += " pivot " + std::to_string(shown.pivotX) + " " + std::to_string(shown.pivotY) +
               (placingPivot() ? " placing" : "");
    return key;
}

std::string workSpriteText() {
    Editor& editor = currentEditor();
    return marksText(editor.spriteNumber);
}

void drawWorkHelpColumn(int x, int y, int lineStep) {
    Editor& editor = currentEditor();
    if (!workInUse()) return;
    for (int i = 0; i < kWorkKeyHelpCount; ++i) {
        drawText(x, y, kWorkKeyHelp[i].keys, 255, 230, 120);
        drawText(x + 40, y, kWorkKeyHelp[i].does, 230, 230, 230);
        y += lineStep;
    }
    y += lineStep / 2;
    const MarkEditing& marks = editor.work.marks;
    const std::string placing =
        marks.placingPivot ? "placing " + spriteFileOf(marks.pivotNumber) + "'s pivot" : std::string();
    const std::string undo = editor.work.undo.armed ? "U: " + editor.work.undo.file + " before last F5" : "";
    // The order is fixed, and an empty text is skipped without moving y, so no gaps appear.
    for (const std::string& line : {cutListLine(), placing, previewLine(), watchLine(), undo}) {
        if (line.empty()) continue;
        drawText(x, y, line.c_str(), 230, 230, 230);
        y += lineStep;
    }
}
