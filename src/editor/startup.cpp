#include "editor/startup.h"

#include <cstdio>
#include <string>

#include "display/display.h"
#include "editor/editor_state.h"
#include "editor/picture.h"
#include "editor/report.h"
#include "editor/sprites.h"
#include "formats/file_io.h"
#include "formats/program_text.h"

namespace {

// Without the background tile and the panel background a picture's black
// edges vanish into the black screen: one line says how to get the demo's.
void suggestDemoResources() {
#ifdef _WIN32
    // The Windows package holds make_demo.exe and the demo folder beside
    // sprcut.exe, not a build folder and script/run.
    const char* maker = "make_demo.exe is beside sprcut.exe";
    const char* demo = "the demo folder beside sprcut.exe";
#else
    const char* maker = "make_demo is built beside sprcut";
    const char* demo = "script/run's demo folder";
#endif
    std::fprintf(stderr,
                 "sprcut: the demo's init_spr.spr and menu.spr show where a picture's black edges end: "
                 "`make_demo --resources %s` (%s) writes them here, keeping any already there; %s has them too\n",
                 workingFolder().c_str(), maker, demo);
}

}  // namespace

void startEditor() {
    Editor& editor = currentEditor();
    editor.pixelFormat = probePixelFormat();
    loadPicture("0.pcx");
    // A black screen alone would not say why.
    if (editor.imageWidth <= 0 || editor.imageHeight <= 0) {
        reportProblem("no picture shown: " + workingFolder() +
                      " has no readable 0.pcx (looked for 0.pcx in any case; F3 and F4 read 1.PCX to 100.PCX)");
        explainEmptyStart(workingFolder());
    }
    const bool tileThere = loadTileSprite();
    if (!loadPanelSprite() || !tileThere) suggestDemoResources();
    // The picture file name was set by loadPicture.
    editor.boxColour = defaultBoxColour(editor.pixelFormat);
}
