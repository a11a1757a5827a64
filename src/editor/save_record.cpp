/*
 * Follows a sprite save from before the write to its undo. spriteBefore reads the old bytes,
 * noteSpriteSaved arms the undo slot with them and updates the cut list, and noteSaveKeyState ends
 * the press. undoLastOverwrite puts the bytes and the record back, but only while the file still
 * holds what the last save wrote. The single undo slot and the marks waiting for a record live in
 * the editor's work state.
 */
#include "editor/save_record.h"

#include "editor/animation_preview.h"
#include "editor/cut_list_file.h"
#include "editor/editor_state.h"
#include "editor/report.h"
#include "editor/sprite_marks.h"
#include "formats/file_io.h"
#include "formats/limits.h"

namespace {

// The record the capture makes for the current sprite number, or false
// when the capture's picture is not known (replaced in this very frame).
bool recordOfCapture(CutRecord& record) {
    Editor& editor = currentEditor();
    const FileWatch& shown = editor.work.watch;
    // The watch's picture name belongs to this capture only while both carry the same change
    // count.
    if (editor.capturePicture != shown.capturedPictureChanges || shown.capturedPicture.empty()) return false;
    record.spriteNumber = editor.spriteNumber;
    record.picture = shown.capturedPicture;
    record.x = editor.captureX, record.y = editor.captureY;
    record.width = editor.captureWidth, record.height = editor.captureHeight;
    record.form = editor.runMode == 1 ? SpriteForm::Run : SpriteForm::Raw;
    record.layout = editor.pixelFormat;
    // The number's name and pivot stay with it; marks not yet recorded join it.
    if (const CutRecord* before = recordOf(editor.spriteNumber)) {
        record.name = before->name;
        record.hasPivot = before->hasPivot, record.pivotX = before->pivotX, record.pivotY = before->pivotY;
    }
    // Waiting marks are applied after the old record's, so they win; a waiting empty name removes
    // the recorded one.
    SpriteMarks& marks = editor.work.marks.pending[editor.spriteNumber];
    if (marks.hasName) record.name = marks.name;
    if (marks.hasPivot) record.hasPivot = true, record.pivotX = marks.pivotX, record.pivotY = marks.pivotY;
    return true;
}

void recordSave(const std::string& file, bool firstOfPress) {
    Editor& editor = currentEditor();
    CutRecord record;
    if (!recordOfCapture(record)) {
        reportProblem(file + " saved; not recorded in " + kCutListFileName +
                      ": the picture was replaced after the box was captured");
        return;
    }
    std::string why;
    bool refused = false;
    // Said when a press of F5 makes or changes the record, once however
    // long it is held, so that the line that a name or pivot waits for an
    // F5 does not stay as the last word.
    const CutRecord* before = recordOf(record.spriteNumber);
    // Compared before changeCutList runs, because putRecord alters the list that holds the earlier
    // record.
    const bool newRecord = firstOfPress && (before == nullptr || !(*before == record));
    if (changeCutList([&](CutList& list) { putRecord(list, record); }, why, &refused)) {
        // Dropped only once the list has taken the record; after a failure the marks go on waiting
        // for the next save.
        editor.work.marks.pending[record.spriteNumber] = SpriteMarks{};
        if (newRecord)
            reportProblem(file + " recorded in " + kCutListFileName + ": " + record.picture + " x " +
                          std::to_string(record.x) + ", y " + std::to_string(record.y) + ", " +
                          std::to_string(record.width) + " x " + std::to_string(record.height) +
                          marksText(record.spriteNumber));
        return;
    }
    // Kept until the list reads again, never lost.
    if (refused) {
        std::vector<CutRecord>& unrecorded = editor.work.cutList.unrecorded;
        // At most one unrecorded entry stays for each sprite number, the newest, so a held key
        // does not pile up copies.
        std::erase_if(unrecorded, [&](const CutRecord& r) { return r.spriteNumber == record.spriteNumber; });
        unrecorded.push_back(record);
    }
    reportProblem(file + " saved; " + kCutListFileName + " not updated: " + why +
                  (refused ? "; its record is added once the list reads again" : ""));
}

}  // namespace

SpriteBefore spriteBefore(const std::string& file) {
    Editor& editor = currentEditor();
    const UndoSlot& undo = editor.work.undo;
    SpriteBefore before;
    // A held F5 saves again and again. Reading the file then would take the press's own output for
    // the old sprite, so `looked` stays false and the first save's bytes remain the ones to
    // restore.
    if (undo.pressHeld && undo.heldFile == file) return before;
    before.looked = true;
    std::string error;
    before.existed = readWholeFile(resolveNameIgnoringCase(file), kMaxFileBytes, before.bytes, error) == ReadResult::Ok;
    return before;
}

void noteSpriteSaved(const std::string& file, const SpriteBefore& before, const std::vector<uint8_t>& bytes) {
    Editor& editor = currentEditor();
    UndoSlot& undo = editor.work.undo;
    const bool kept = keepingCutList();
    if (kept) currentCutList(true);
    // Creating a file, or writing the same bytes over it, replaces nothing, so an undo armed by an
    // earlier save stays available.
    if (before.looked && before.existed && before.bytes != bytes) {
        undo = UndoSlot{};
        undo.armed = true;
        undo.file = file;
        undo.spriteNumber = editor.spriteNumber;
        undo.before = before.bytes;
        undo.recorded = kept;
        // The old record is copied here, before recordSave below overwrites it in the list.
        const CutRecord* record = kept ? recordOf(editor.spriteNumber) : nullptr;
        undo.hadRecord = record != nullptr;
        if (record != nullptr) undo.recordBefore = *record;
    }
    // Renewed on each save of a held press, so that `after` matches the last bytes written while
    // `before` stays that of the first save.
    if (undo.armed && undo.file == file) undo.after = bytes;
    undo.pressHeld = true, undo.heldFile = file;
    if (kept) recordSave(file, before.looked);
}

void noteSaveKeyState(bool held) {
    Editor& editor = currentEditor();
    // Passes only on the first call after the key is released; later calls find pressHeld already
    // false.
    if (held || !editor.work.undo.pressHeld) return;
    editor.work.undo.pressHeld = false;
    refreshPlayedTag();  // once the press that saved ends, with its last bytes
}

void undoLastOverwrite() {
    Editor& editor = currentEditor();
    UndoSlot& undo = editor.work.undo;
    if (!undo.armed) {
        reportProblem(undo.ended.empty() ? "nothing to undo: F5 has not replaced a sprite file since the editor started"
                                         : "nothing to undo: the last F5 that replaced a sprite file (" + undo.file +
                                               ") " + undo.ended + "; only the last one is kept");
        return;
    }
    std::vector<uint8_t> now;
    std::string error;
    const std::string name = resolveNameIgnoringCase(undo.file);
    // A file that cannot be read counts as changed too. Either way the slot is disarmed, so that a
    // later U does not overwrite somebody's newer work.
    if (readWholeFile(name, kMaxFileBytes, now, error) != ReadResult::Ok || now != undo.after) {
        reportProblem("not undone: " + undo.file + " changed since the last F5 over it; it was left as it is");
        undo.armed = false;
        undo.ended = "was not undone: the file changed since";
        return;
    }
    // The slot stays armed when the write fails, so U can be pressed again.
    if (!replaceFile(undo.file, undo.before.data(), undo.before.size(), error)) {
        reportProblem("not undone: " + undo.file + ": " + error);
        return;
    }
    std::string line = "undone: " + undo.file + " is as before the last F5 over it";
    if (undo.recorded) {
        std::string why;
        // The sprite file is already restored at this point. If the list cannot be changed, the
        // file stays restored and the line says why the record did not follow. Where there was no
        // record before the save, the one the save made is removed.
        const bool changed = changeCutList(
            [&](CutList& list) {
                if (undo.hadRecord)
                    putRecord(list, undo.recordBefore);
                else
                    removeRecord(list, undo.spriteNumber);
            },
            why);
        line += changed ? (undo.hadRecord ? ", its record too" : "; it has no record now")
                        : "; " + std::string(kCutListFileName) + " not changed: " + why;
    }
    // Only `armed` is cleared: undo.file and undo.ended are still needed for the message of a
    // further U.
    undo.armed = false;
    undo.ended = "is undone already";
    reportProblem(line);
    refreshPlayedTag();
}
