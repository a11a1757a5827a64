#pragma once
// What a frame is drawn from, in one value. The frame's drawers read their
// inputs from it, and the frame's key is made of it alone, field by field:
// an input the frame shows is a field here, and a field added here stops
// the build in frameKey until the key takes it, so none is left out. The
// large buffers (the picture, the sprites, the tile) come as where they
// are and how often they were replaced; everything else as itself.
#include <cstdint>
#include <string>

#include "editor/picture_view.h"
#include "editor/state_record.h"
#include "formats/pixel_format.h"
#include "formats/sprite_file.h"

// What the help card says beside the state: whether the files are there,
// the last line reported and the folder. Only looked for while the card
// shows, so a plain frame never asks the disk.
struct HelpFacts {
    bool pictureFileThere = false;
    bool spriteFileThere = false;
    std::string spriteMarks;  // the sprite's name and pivot, as its line shows them
    std::string lastReport;
    std::string folder;
};

struct FrameInputs {
    EditorState state;
    EditorSettings settings;
    PixelFormat pixelFormat = PixelFormat::Rgb565;
    // The view: the magnified view, the overview, the help card, a name
    // being typed.
    bool zoom = false, overview = false, help = false, naming = false;
    const Pixel16* picture = nullptr;  // state.imageWidth pixels a row
    uint32_t pictureChanges = 0;
    // The bottom-right corner's sprite (F6's, or the preview's frame), or
    // none; and the replacements of F6's.
    const SpriteImage* cornerSprite = nullptr;
    uint32_t loadedSpriteChanges = 0;
    const SpriteImage* panelSprite = nullptr;
    uint32_t panelSpriteChanges = 0;
    uint32_t tileChanges = 0;  // of the display's background tile
    HelpFacts helpFacts;
    std::string work;  // what the user's work (pivot, preview) adds to the frame
};

// The value of the frame about to be drawn, from the editor as it stands.
FrameInputs frameInputs();
// The frame's key: every field of `inputs`, as bytes.
std::string frameKey(const FrameInputs& inputs);
