#include "editor/startup.h"

#include <cstdio>
#include <string>

#include "display/display.h"
#include "editor/editor_state.h"
#include "editor/picture.h"
#include "editor/report.h"
#include "editor/sprites.h"
#include "formats/file_io.h"

void startEditor() {
    editor.pixelFormat = probePixelFormat();
    loadPicture("0.pcx");
    // A black screen alone would not say why.
    if (editor.imageWidth <= 0 || editor.imageHeight <= 0)
        reportProblem("no picture shown: " + workingFolder() +
                      " has no readable 0.pcx (looked for 0.pcx in any case; F3 and F4 read 1.PCX to 100.PCX)");
    loadTileSprite();
    loadPanelSprite();
    // The picture file name was set by loadPicture.
    editor.boxColour = defaultBoxColour(editor.pixelFormat);
}
