#pragma once
// Problems the editor cannot show on screen go to stderr, one line each.
// A line equal to the one before is left out, so a key held over a bad file
// does not repeat it every frame.
#include <string>

void reportProblem(const std::string& line);
// The last line reported, "" before any.
const std::string& lastReport();
