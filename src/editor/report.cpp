#include "editor/report.h"

#include <cstdio>

namespace {
std::string lastLine;
}

void reportProblem(const std::string& line) {
    if (line == lastLine) return;
    lastLine = line;
    std::fprintf(stderr, "sprcut: %s\n", line.c_str());
}

void resetReports() { lastLine.clear(); }

const std::string& lastReport() { return lastLine; }
