/*
 * Notices when the files behind the picture, the sprite and the playing tag change on disk, and
 * loads them again. Each watched file keeps three stamps: of the version shown, of the last look,
 * and of a version that could not be read. noteShownFiles compares the editor's change counters
 * with its own to learn that a new file is on screen and stamps it. watchShownFiles then compares
 * stamps and reloads, and sets those counters itself, so that its own reload is not taken for a
 * new file.
 */
#include "editor/file_watch.h"

#include <new>
#include <vector>

#include "editor/animation_preview.h"
#include "editor/cut_list_file.h"
#include "editor/editor_state.h"
#include "editor/picture.h"
#include "editor/report.h"
#include "formats/file_io.h"
#include "formats/limits.h"
#include "platform/platform.h"

namespace {

// Also the shortest time a change must hold still, as it has to look the same at two looks in a
// row.
constexpr uint32_t kLookEveryMs = 250;

// Shown and seen start equal, so a file just noted does not count as changed. Clearing the refused
// stamp lets a version that failed earlier be tried again.
void noteFile(WatchedFile& file, const std::string& name) {
    file.name = name;
    file.shown = file.seen = stampOf(name);
    file.refused = FileStamp{};
}

// The picture read again where it stands: the box keeps its place in the
// picture, and the view its place when the size stayed.
bool reloadPicture(const std::string& name) {
    Editor& editor = currentEditor();
    // Kept relative to the picture: a box at 120 over a picture at 100 is 20 in, and lands at 70
    // if the picture is then placed at 50.
    const int boxX = editor.boxX - editor.imageLeft, boxY = editor.boxY - editor.imageTop;
    const int16_t boxWidth = editor.boxWidth, boxHeight = editor.boxHeight;
    const int16_t left = editor.imageLeft, top = editor.imageTop, width = editor.imageWidth,
                  height = editor.imageHeight;
    // The counter tells whether the load succeeded: it rises when a new picture is swapped in, so
    // an unchanged value means the old one is still shown.
    const uint32_t before = editor.pictureChanges;
    loadPicture(name.c_str());
    if (editor.pictureChanges == before) return false;
    // With another size the position loadPicture chose stands, and the box below follows it.
    if (editor.imageWidth == width && editor.imageHeight == height) editor.imageLeft = left, editor.imageTop = top;
    editor.boxX = static_cast<int16_t>(editor.imageLeft + boxX);
    editor.boxY = static_cast<int16_t>(editor.imageTop + boxY);
    editor.boxWidth = boxWidth, editor.boxHeight = boxHeight;
    return true;
}

// Decodes into a local sprite and moves it over the loaded one at the end, so any failure before
// that leaves the shown sprite whole, with the reason in `error`.
bool reloadSprite(const WatchedFile& file, std::string& error) {
    Editor& editor = currentEditor();
    std::vector<uint8_t> bytes;
    SpriteImage sprite;
    try {
        const ReadResult read = readWholeFile(file.name, kMaxFileBytes, bytes, error);
        if (read == ReadResult::Missing) error = "it is gone";
        if (read != ReadResult::Ok ||
            !decodeSprite(file.form, bytes.data(), bytes.size(), editor.pixelFormat, sprite, error))
            return false;
    } catch (const std::bad_alloc&) {
        error = "not enough memory to read it";
        return false;
    }
    editor.loadedSprite = std::move(sprite);
    // The sprite object keeps its address, so this counter is what tells a frame that the pixels
    // differ.
    ++editor.loadedSpriteChanges;
    return true;
}

// True when the file changed since it was read and has held still since
// the last look; its stamp is in `now`.
bool settledChange(WatchedFile& file, FileStamp& now) {
    if (file.name.empty()) return false;
    now = stampOf(file.name);
    // Say version A is shown and B is written: the first look finds B against A and waits, the
    // second finds B against B and reports it. A file still growing gives a new stamp at each look
    // and keeps waiting.
    const bool held = now == file.seen;
    file.seen = now;
    // A version already refused, or a file that is gone, is no reason to read again.
    return held && now != file.shown && now != file.refused && now.exists;
}

// The stamps of the playing tag's files and of the cut list that names them.
std::vector<FileStamp> tagStamps() {
    const AnimationPreview& p = currentEditor().work.preview;
    std::vector<FileStamp> stamps;
    if (p.source != AnimationPreview::Source::Tag) return stamps;
    for (const std::string& file : p.tagFiles) stamps.push_back(stampOf(file));
    // Added last and for every played tag, so an empty result means that no tag is playing.
    stamps.push_back(stampOf(kCutListFileName));
    return stamps;
}

// The playing tag read again when one of its files or the cut list
// changed (a recut from another shell) and has held still since the last
// look.
void watchPlayedTag() {
    Editor& editor = currentEditor();
    FileWatch& watch = editor.work.watch;
    const AnimationPreview& p = editor.work.preview;
    const std::vector<FileStamp> now = tagStamps();
    // The tag was loaded since the last look, so the stamps of now become the baseline and nothing
    // is compared yet.
    if (watch.tagLoads != p.tagLoads) {
        watch.tagLoads = p.tagLoads;
        watch.tagShown = watch.tagSeen = now;
        return;
    }
    const bool held = now == watch.tagSeen;
    watch.tagSeen = now;
    if (!held || now == watch.tagShown || now.empty()) return;
    // Set before the refresh, so that one which fails is not repeated at every look until the
    // stamps change again.
    watch.tagShown = now;
    // Name and count are copied out first, because `p` refers to the very preview that the refresh
    // may change.
    const std::string tag = p.tagName;
    const uint32_t loads = p.tagLoads;
    refreshPlayedTag();
    if (editor.work.preview.tagLoads != loads) reportProblem("the frames of " + tag + " changed on disk: read again");
}

}  // namespace

void noteShownFiles() {
    Editor& editor = currentEditor();
    FileWatch& watch = editor.work.watch;
    // Stamped only when the picture was replaced. Stamping on every call would take a change on
    // disk for the version shown and hide it.
    if (editor.pictureChanges != watch.pictureChanges) {
        watch.pictureChanges = editor.pictureChanges;
        noteFile(watch.picture, resolveNameIgnoringCase(editor.imageFileName));
    }
    // Taken on each call, before the frame's keys can load another picture.
    watch.capturedPicture = watch.picture.name;
    watch.capturedPictureChanges = editor.pictureChanges;
    if (editor.loadedSpriteChanges != watch.spriteChanges) {
        watch.spriteChanges = editor.loadedSpriteChanges;
        noteFile(watch.sprite, resolveNameIgnoringCase(editor.spriteFileName));
        // The form is kept with the file, so that a reload decodes it as it was first read even if
        // the run mode has changed since.
        watch.sprite.form = editor.runMode == 1 ? SpriteForm::Run : SpriteForm::Raw;
    }
}

// The stamps are left alone, so a change made while watching was off is still found, at the second
// look after it is turned on.
void toggleWatching() {
    Editor& editor = currentEditor();
    FileWatch& watch = editor.work.watch;
    watch.on = !watch.on;
    reportProblem(watch.on ? "watching the picture, F6's sprite and the tag played: read again when they change on disk"
                           : "no longer watching the files");
}

void watchShownFiles() {
    Editor& editor = currentEditor();
    FileWatch& watch = editor.work.watch;
    if (!watch.on) return;
    const uint32_t now = platform::tickMs();
    // After a look at 1000, a call at 1249 returns and one at 1250 looks again.
    if (now - watch.lookedAt < kLookEveryMs) return;
    watch.lookedAt = now;
    FileStamp stamp;
    if (settledChange(watch.picture, stamp)) {
        // The stamp was taken before this read. If the file is written again meanwhile, the next
        // look finds a different stamp and the newer version is read in turn.
        if (reloadPicture(watch.picture.name)) {
            watch.picture.shown = stamp;
            // Without this noteShownFiles would see a new picture and stamp the file afresh,
            // losing a write made since the read.
            watch.pictureChanges = editor.pictureChanges;
            reportProblem(watch.picture.name + " changed on disk: read again, box and view kept");
        } else {
            // `shown` keeps the old stamp, as that version is still on screen; `refused` stops
            // this one from being tried and reported at every look.
            watch.picture.refused = stamp;
            reportProblem(watch.picture.name + " changed on disk but cannot be read yet; the picture shown stays");
        }
    }
    if (settledChange(watch.sprite, stamp)) {
        std::string error;
        if (reloadSprite(watch.sprite, error)) {
            watch.sprite.shown = stamp;
            watch.spriteChanges = editor.loadedSpriteChanges;
            reportProblem(watch.sprite.name + " changed on disk: read again");
        } else {
            watch.sprite.refused = stamp;
            reportProblem(watch.sprite.name + " changed on disk but cannot be read (" + error +
                          "); the sprite shown stays");
        }
    }
    watchPlayedTag();
}

std::string watchLine() {
    Editor& editor = currentEditor();
    const FileWatch& watch = editor.work.watch;
    if (!watch.on) return "";
    std::string files = watch.picture.name;
    // The comma is added only after a picture's name, so a sprite alone stands without one.
    if (!watch.sprite.name.empty()) files += (files.empty() ? "" : ", ") + watch.sprite.name;
    return "watching " + (files.empty() ? std::string("no file yet") : files);
}
