#include "editor/report.h"

#include <cstdio>

#include "editor/editor_state.h"

void reportProblem(const std::string& line) {
    if (line == editor.lastReport) return;
    editor.lastReport = line;
    std::fprintf(stderr, "sprcut: %s\n", line.c_str());
}

const std::string& lastReport() { return editor.lastReport; }
