#pragma once
// Everything the editor keeps from one frame to the next, in one record:
// the state record, the picture, the capture of the pixels under the box,
// the two sprites it shows, and what the frames, keys, mouse and reports
// remember. The functions of this room reach it through one context,
// currentEditor(); resetEditor() rebuilds it.
#include <cstdint>
#include <string>
#include <vector>

#include "editor/editor_settings.h"
#include "editor/key_steps.h"
#include "editor/state_record.h"
#include "editor/view_state.h"
#include "editor/work_state.h"
#include "formats/limits.h"
#include "formats/pixel_format.h"
#include "formats/sprite_file.h"

// The state record's fields are the editor's own (editor.boxX), so that a
// frame or a test can copy the record out of it.
struct Editor : EditorState {
    EditorSettings settings;  // from the command line; the reset keeps them
    PixelFormat pixelFormat = PixelFormat::Rgb565;

    // The picture is decoded into the spare buffer, and the two are swapped
    // once it decoded whole; use imageBuffer() and spareImageBuffer(). Each
    // holds a screen's worth, and the spare grows for a larger picture; a
    // buffer larger than that is given back once its picture is not shown
    // (the spare may then be empty until the next picture is read).
    std::vector<Pixel16> imageBuffers[2] = {std::vector<Pixel16>(kImageCapacity), std::vector<Pixel16>(kImageCapacity)};
    int currentImage = 0;

    // The pixels under the box as the last frame captured them.
    Pixel16 captureBuffer[kImageCapacity];
    int16_t captureWidth = 0;
    int16_t captureHeight = 0;
    // Where the capture lies in the picture, and pictureChanges when it was taken.
    int captureX = 0, captureY = 0;
    uint32_t capturePicture = 0;

    SpriteImage loadedSprite;  // the numbered sprite F6 read
    SpriteImage panelSprite;   // the picture at the top right

    // Raised whenever the picture, a sprite or the tile is replaced, so that
    // a frame can tell it would draw exactly what it drew before.
    uint32_t pictureChanges = 0;
    uint32_t loadedSpriteChanges = 0;
    uint32_t panelSpriteChanges = 0;
    uint32_t tileChanges = 0;  // the display's background tile

    KeyPressTable keyPresses;
    EditorView view;
    std::string lastReport;  // the last line reported on stderr, "" before any
    WorkState work;          // the cut list, names, pivots, undo, preview, watched files
};

// The editor the program runs on. Messages reach the editor through the
// window procedure with nothing but their own words, so the room keeps one
// context instead of threading a reference through every handler; each
// function names it once, as its first line.
Editor& currentEditor();

// The current picture: imageWidth pixels per row.
Pixel16* imageBuffer();
Pixel16* spareImageBuffer();
// Makes the spare buffer hold at least `pixels` pixels, giving back what
// it held first. False, with the spare as it was or empty, when the memory
// cannot be had or both buffers together would pass
// settings.pictureMemoryLimit; the current picture is never touched.
bool growSpareImageBuffer(std::size_t pixels);
// Gives back a spare buffer larger than a screen's worth (after a picture
// was refused).
void releaseLargeSpareImageBuffer();
// The spare becomes the current picture; the one before is given back if
// it was larger than a screen's worth.
void swapImageBuffers();

// Every field back to its value at program start, in place; the settings
// are rebuilt with the values they hold, which the command line gave
// before the entry ran.
void resetEditor();
