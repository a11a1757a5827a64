/*
 * Gathers everything a frame is drawn from into one value, and turns that value into a string of
 * bytes that names the frame. runFrame draws from the value and skips the drawing when both
 * buffers already hold a frame of the same key. Pictures and sprites enter the key by address
 * together with a change counter, not by their pixels, so whoever replaces pixels must raise the
 * counter or an old frame stays on screen.
 */
#include "editor/frame_inputs.h"

#include <sys/stat.h>

#include <type_traits>

#include "editor/editor_state.h"
#include "editor/report.h"
#include "editor/work_keys.h"
#include "formats/file_io.h"

namespace {

// True for anything found under that name, a folder too; the name is first resolved ignoring case.
bool fileThere(const char* name) {
    struct stat info {};
    return stat(resolveNameIgnoringCase(name).c_str(), &info) == 0;
}

// Records go field by field through their own overloads: their padding
// bytes are not theirs to give.
void add(std::string& key, const EditorState& state);
// These stand ahead of the templates because addAll finds just the overloads declared before it.
// Without them a record would reach the general add and stop at its static_assert.
void add(std::string& key, const EditorSettings& settings);
void add(std::string& key, const WorkSettings& settings);
void add(std::string& key, const HelpFacts& facts);

// A field's bytes, and a text's length before its bytes so that two texts
// cannot run into each other.
template <typename Field>
void add(std::string& key, const Field& field) {
    if constexpr (std::is_same_v<Field, std::string>) {
        // The texts "ab", "c" and "a", "bc" would both give "abc"; with lengths 2, 1 and 1, 2
        // their keys differ.
        add(key, field.size());
        key += field;
    } else {
        // Pointers are scalars, so their address is added. A character array is added whole, with
        // whatever follows its terminator: leftovers there can cost a needless redraw but never
        // hide a change.
        static_assert(std::is_scalar_v<Field> || std::is_array_v<Field>, "a record needs an overload of add");
        key.append(reinterpret_cast<const char*>(&field), sizeof field);
    }
}

// The fold runs left to right, so fields enter the key in the order given.
template <typename... Fields>
void addAll(std::string& key, const Fields&... fields) {
    (add(key, fields), ...);
}

// Each binding names every field of its record: a field added to the
// record stops the build here until the key takes it.
void add(std::string& key, const EditorState& state) {
    const auto& [boxX, boxY, boxWidth, boxHeight, boxColour, imageLeft, imageTop, imageWidth, imageHeight, spriteNumber,
                 imageNumber, spriteFileName, imageFileName, runMode, spriteLoaded, panelVisible] = state;
    addAll(key, boxX, boxY, boxWidth, boxHeight, boxColour, imageLeft, imageTop, imageWidth, imageHeight, spriteNumber,
           imageNumber, spriteFileName, imageFileName, runMode, spriteLoaded, panelVisible);
}

void add(std::string& key, const EditorSettings& settings) {
    const auto& [largePictures, pictureMemoryLimit, work] = settings;
    // `work` is a record itself and goes through the WorkSettings overload.
    addAll(key, largePictures, pictureMemoryLimit, work);
}

void add(std::string& key, const WorkSettings& settings) {
    const auto& [keepCutList, watchFiles] = settings;
    addAll(key, keepCutList, watchFiles);
}

void add(std::string& key, const HelpFacts& facts) {
    const auto& [pictureFileThere, spriteFileThere, spriteMarks, lastReport, folder] = facts;
    addAll(key, pictureFileThere, spriteFileThere, spriteMarks, lastReport, folder);
}

}  // namespace

FrameInputs frameInputs() {
    Editor& editor = currentEditor();
    FrameInputs inputs;
    // Copies just the EditorState part of the editor, so later changes to the editor do not reach
    // these inputs.
    inputs.state = editor;
    inputs.settings = editor.settings;
    inputs.pixelFormat = editor.pixelFormat;
    inputs.zoom = editor.view.zoom, inputs.overview = editor.view.overview, inputs.help = editor.view.help;
    inputs.naming = workOverlayShown();
    // The pixels are not copied, so the pointer holds only until the buffer is replaced. The two
    // buffers take turns, so after two loads the address can be the same again, and the counter
    // tells the pictures apart.
    inputs.picture = imageBuffer(), inputs.pictureChanges = editor.pictureChanges;
    // May be null, which drawLayers takes as no sprite in the corner.
    inputs.cornerSprite = cornerSprite(), inputs.loadedSpriteChanges = editor.loadedSpriteChanges;
    inputs.panelSprite = &editor.panelSprite, inputs.panelSpriteChanges = editor.panelSpriteChanges;
    inputs.tileChanges = editor.tileChanges;
    // The facts need file status calls, so they are gathered only for a frame that shows the card.
    if (inputs.help) {
        HelpFacts& facts = inputs.helpFacts;
        facts.pictureFileThere = fileThere(editor.imageFileName);
        facts.spriteFileThere = fileThere(editor.spriteFileName);
        facts.spriteMarks = workSpriteText();
        facts.lastReport = lastReport();
        facts.folder = workingFolder();
    }
    inputs.work = workFrameKey();
    return inputs;
}

std::string frameKey(const FrameInputs& inputs) {
    // Naming every member makes a field added to FrameInputs stop the build here too, but it must
    // still be passed to addAll below to count.
    const auto& [state, settings, pixelFormat, zoom, overview, help, naming, picture, pictureChanges, cornerSprite,
                 loadedSpriteChanges, panelSprite, panelSpriteChanges, tileChanges, helpFacts, work] = inputs;
    std::string key;
    addAll(key, state, settings, pixelFormat, zoom, overview, help, naming, picture, pictureChanges, cornerSprite,
           loadedSpriteChanges, panelSprite, panelSpriteChanges, tileChanges, helpFacts, work);
    return key;
}
