#pragma once
// The settings the editor starts with, from the command line. They are the
// program's arguments, set before the entry runs (by main, or by a test),
// so the reset that starts a run keeps them, as a new process started the
// same way would have them.
#include <cstddef>

// The options for the user's work.
struct WorkSettings {
    bool keepCutList = false;  // --cut-list: F5 records even before the folder has a cut list
    bool watchFiles = false;   // --watch: the picture and F6's sprite are read again when they change
};

struct EditorSettings {
    // sprcut --large: every picture is shown as a large one (picture_view.h),
    // also one that the screen's buffer holds.
    bool largePictures = false;
    // The most the two picture buffers may hold together, in bytes; a
    // picture that would need more is refused as one for which the memory
    // cannot be had. No bound but the system's unless lowered (tests do).
    std::size_t pictureMemoryLimit = static_cast<std::size_t>(-1);
    WorkSettings work;
};

// The editor record's settings (currentEditor().settings) and their work
// part, by the names that main and the tests set them by.
extern EditorSettings& editorSettings;
extern WorkSettings& workSettings;
