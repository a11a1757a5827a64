#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/command_line.h"
#include "editor/editor_state.h"
#include "formats/program_text.h"

// `sprcut [FOLDER]`: the editor works on the files of FOLDER, or of the
// folder it is started in.
int main(int argc, char** argv) {
    const CommandLine line = parseCommandLine(programArguments(argc, argv));
    const int code = handleCommandLine(line);
    if (code >= 0) return code;
    // Before the entry, whose reset keeps them.
    EditorSettings& settings = currentEditor().settings;
    settings.largePictures = line.largePictures;
    settings.work.keepCutList = line.cutList;
    settings.work.watchFiles = line.watch;
    constexpr int kShowNormal = 1;
    // Reading pictures, sprites and resources fails softly when memory runs
    // short, and the editor goes on; anything else that runs short ends the
    // program with one line rather than an abort.
    try {
        return WinMain(kShowNormal);
    } catch (const std::bad_alloc&) {
        std::fputs("sprcut: out of memory\n", stderr);
        return 1;
    }
}
