#pragma once
// What the editor keeps of the user's work beyond the plain editor's
// state: the folder's cut list, the names and pivots given, the last
// overwrite F5 made, the animation preview and the files watched. With none
// of the keys and options that use it, none of it changes a frame or a file.
#include <cstdint>
#include <string>
#include <vector>

#include "editor/editor_settings.h"
#include "formats/cut_list.h"
#include "formats/file_stamp.h"
#include "formats/sprite_file.h"

// The working folder's cut list as it was last read.
struct CutListCache {
    bool looked = false;  // `stamp` is that of a read
    FileStamp stamp;
    enum class State { Missing, Read, Refused } state = State::Missing;
    CutList list;         // the records read (empty unless Read)
    std::string refusal;  // why it was refused
    uint32_t lookedAt = 0;
    bool started = false;  // F5 records from now on
    // Records of saves made while the list could not be read; added once
    // it reads again.
    std::vector<CutRecord> unrecorded;
};

// A name or pivot given to a sprite number that has no record yet: it
// joins the record F5 makes.
struct SpriteMarks {
    bool hasName = false;
    std::string name;
    bool hasPivot = false;
    int pivotX = 0, pivotY = 0;
};

struct MarkEditing {
    SpriteMarks pending[kLastSpriteNumber + 1];
    bool naming = false;  // N: the keys type a name
    int namingNumber = 0;
    std::string typed;
    bool placingPivot = false;  // P: the arrows and a click move the pivot
    int pivotNumber = 0;
    int pivotX = 0, pivotY = 0;  // while placing
    // The box as the frame's keys found it, put back while placing.
    int16_t boxX = 0, boxY = 0, boxWidth = 0, boxHeight = 0;
    uint32_t pictureChanges = 0;
};

// The bytes the last F5 over an existing sprite replaced, and its record.
struct UndoSlot {
    bool armed = false;
    std::string file;
    // What became of the last overwrite once it can no longer be undone:
    // "is undone already", or why it was given up; "" before any.
    std::string ended;
    int spriteNumber = 0;
    std::vector<uint8_t> before, after;
    bool recorded = false;  // the list was kept: `recordBefore` is put back with the bytes
    bool hadRecord = false;
    CutRecord recordBefore;
    // F5 held since it saved heldFile: its later frames keep what the first replaced.
    bool pressHeld = false;
    std::string heldFile;
};

// A: the frames of the box's row of cells, or of a tag of the cut list,
// played in the corner where F6 shows a sprite.
struct AnimationPreview {
    enum class Source { Off, Row, Tag } source = Source::Off;
    int tag = 0;  // which tag of the list, in order
    std::string tagName;
    std::vector<SpriteImage> tagFrames;
    std::vector<std::string> tagFiles;  // the files the tag's frames were read from
    uint32_t tagLoads = 0;              // raised whenever they are read
    int framesPerSecond = 10;
    uint32_t startedAt = 0;
    int frameCount = 0;
    int frameIndex = -1;
    SpriteImage frame;          // the frame shown
    uint32_t frameChanges = 0;  // raised whenever `frame` is replaced
    // What the row's frame was cut from.
    int16_t boxX = 0, boxY = 0, boxWidth = 0, boxHeight = 0;
    uint32_t pictureChanges = 0;
};

// The file of the picture on screen and of the sprite F6 shows, looked at
// a few times a second while watching.
struct WatchedFile {
    std::string name;  // "" for none
    FileStamp shown;   // the file as it was read
    FileStamp seen;    // as the last look found it
    bool seenTwice = false;
    FileStamp refused;  // a version that could not be read: not tried again
    SpriteForm form = SpriteForm::Raw;
};
struct FileWatch {
    bool on = false;
    bool settingsTaken = false;  // `on` starts as --watch says
    uint32_t lookedAt = 0;
    WatchedFile picture, sprite;
    uint32_t pictureChanges = 0, spriteChanges = 0;  // of the files noted
    // The playing tag's files and the cut list, as they were read (when
    // tagLoads was this) and as the last look found them.
    std::vector<FileStamp> tagShown, tagSeen;
    uint32_t tagLoads = 0;
    // The picture the frame's capture was taken from (its name when
    // pictureChanges was this), for the cut list's record.
    std::string capturedPicture;
    uint32_t capturedPictureChanges = 0;
};

struct WorkState {
    CutListCache cutList;
    MarkEditing marks;
    UndoSlot undo;
    AnimationPreview preview;
    FileWatch watch;
};
