/*
 * Moves sprites between files and the editor's state. All loading goes through readSprite, which
 * fills a local image; the loaders then report a failure or hand a good image on, so a failed read
 * leaves what was shown before. A change counter goes up after each replacement and not after a
 * failure. The display's pixel format must be in the editor's state before anything is read or
 * saved, because the pixels are converted with it.
 */
#include "editor/sprites.h"

#include <new>
#include <string>
#include <vector>

#include "display/display.h"
#include "editor/editor_state.h"
#include "editor/report.h"
#include "editor/save_record.h"
#include "formats/file_io.h"
#include "formats/sprite_file.h"

namespace {

// Only the value 1 selects the run form; any other runMode counts as raw.
SpriteForm currentForm() {
    Editor& editor = currentEditor();
    return editor.runMode == 1 ? SpriteForm::Run : SpriteForm::Raw;
}

// Missing is kept apart from Refused because the resource loaders return false for the first
// alone, and startEditor then suggests the demo's files.
enum class Outcome { Read, Missing, Refused };

constexpr const char* kNoMemory = "not enough memory for it; close other programs";

// Failures come back as an outcome, with running out of memory turned into Refused, so callers
// need no handler of their own for the read.
Outcome readSprite(const char* fileName, SpriteForm form, SpriteImage& sprite, std::string& error) {
    Editor& editor = currentEditor();
    // The file and its pixels are held at once: up to 16 MB and four
    // screens' worth, which memory may not give.
    try {
        const std::string name = resolveNameIgnoringCase(fileName);
        std::vector<uint8_t> bytes;
        const ReadResult read = readWholeFile(name, kMaxFileBytes, bytes, error);
        if (read == ReadResult::Missing) return Outcome::Missing;
        if (read == ReadResult::Failed) return Outcome::Refused;
        return decodeSprite(form, bytes.data(), bytes.size(), editor.pixelFormat, sprite, error) ? Outcome::Read
                                                                                                 : Outcome::Refused;
    } catch (const std::bad_alloc&) {
        error = kNoMemory;
        return Outcome::Refused;
    }
}

// A resource that cannot be used is worth one line: the tool works on
// without it, but the user should know why the screen looks bare.
Outcome readResource(const char* fileName, SpriteImage& sprite, const char* without) {
    std::string error;
    const Outcome outcome = readSprite(fileName, SpriteForm::Raw, sprite, error);
    if (outcome == Outcome::Missing) reportProblem(std::string(fileName) + " is missing; " + without);
    if (outcome == Outcome::Refused)
        reportProblem(std::string(fileName) + " cannot be used (" + error + "); " + without);
    return outcome;
}

}  // namespace

void saveSprite() {
    Editor& editor = currentEditor();
    // Before the first frame, or without a picture, nothing was captured; a
    // header alone would only replace the sprite saved before.
    if (editor.captureWidth <= 0 || editor.captureHeight <= 0) {
        reportProblem(std::string(editor.spriteFileName) + ": not saved: nothing is captured yet (no picture shown)");
        return;
    }
    std::string error;
    try {
        // Encoding comes before the file is touched, so running out of memory here leaves the old
        // sprite on disk.
        const std::vector<uint8_t> bytes = encodeSprite(currentForm(), editor.captureBuffer, editor.captureWidth,
                                                        editor.captureHeight, editor.pixelFormat);
        // Must be taken before replaceFile: afterwards the bytes being overwritten can no longer
        // be read from that name.
        const SpriteBefore before = spriteBefore(editor.spriteFileName);
        if (replaceFile(editor.spriteFileName, bytes.data(), bytes.size(), error)) {
            noteSpriteSaved(editor.spriteFileName, before, bytes);
            return;
        }
    } catch (const std::bad_alloc&) {
        error = kNoMemory;
    }
    reportProblem(std::string(editor.spriteFileName) + ": sprite not saved: " + error);
}

void loadSprite() {
    Editor& editor = currentEditor();
    SpriteImage sprite;
    std::string error;
    const Outcome outcome = readSprite(editor.spriteFileName, currentForm(), sprite, error);
    if (outcome == Outcome::Missing)
        reportProblem(std::string(editor.spriteFileName) + ": no such sprite file" +
                      (editor.loadedSprite.pixels.empty() ? "" : "; the preview still shows the last sprite read"));
    // The form is named because runMode picks how the bytes are decoded, so F5's own file may be
    // refused once the form has been switched.
    if (outcome == Outcome::Refused)
        reportProblem(std::string(editor.spriteFileName) + ": sprite not read as " + spriteFormName(currentForm()) +
                      " form: " + error);
    if (outcome == Outcome::Read) {
        // The image is moved in whole, and the counter tells anyone comparing it that the pixels
        // are new even when the file name is the same.
        editor.loadedSprite = std::move(sprite);
        ++editor.loadedSpriteChanges;
    }
}

bool loadTileSprite() {
    SpriteImage sprite;
    const Outcome outcome = readResource("init_spr.spr", sprite, "the background stays black");
    // A refused file still returns true: it exists and its problem has been reported, so the
    // caller should not suggest fetching one.
    if (outcome != Outcome::Read) return outcome != Outcome::Missing;
    // Both sides must reach the tile size. A 40 x 31 image is turned down for its height, while a
    // larger one is passed on with its real width and height.
    if (sprite.width < kTileSize || sprite.height < kTileSize) {
        reportProblem("init_spr.spr is " + std::to_string(sprite.width) + " x " + std::to_string(sprite.height) +
                      ", smaller than the 32 x 32 tile; the background stays black");
        return true;
    }
    // The surface is made outside readSprite, so its allocation needs a handler here. The counter
    // is raised only once the surface exists.
    try {
        createTileSurface(sprite.pixels.data(), sprite.width, sprite.height);
        ++currentEditor().tileChanges;
    } catch (const std::bad_alloc&) {
        reportProblem(std::string("init_spr.spr cannot be used (") + kNoMemory + "); the background stays black");
    }
    return true;
}

bool loadPanelSprite() {
    Editor& editor = currentEditor();
    SpriteImage sprite;
    const Outcome outcome = readResource("menu.spr", sprite, "the panel has no background");
    if (outcome == Outcome::Read) {
        editor.panelSprite = std::move(sprite);
        ++editor.panelSpriteChanges;
    }
    // As with the tile, false means only that the file is absent; a refused one keeps the old
    // panel and returns true.
    return outcome != Outcome::Missing;
}
