/*
 * Writes problem lines to stderr and remembers the latest one, against which the next line is
 * compared before printing.
 */
#include "editor/report.h"

#include <cstdio>

#include "editor/editor_state.h"

void reportProblem(const std::string& line) {
    Editor& editor = currentEditor();
    if (line == editor.lastReport) return;
    editor.lastReport = line;
    std::fprintf(stderr, "sprcut: %s\n", line.c_str());
}

const std::string& lastReport() {
    Editor& editor = currentEditor();
    return editor.lastReport;
}
