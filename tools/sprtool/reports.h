#pragma once
// How sprtool's commands report: usage errors and file errors, one line
// each on stderr, with the exit code that goes with them.
#include <ostream>
#include <string>

#include "sprtool/sprtool_commands.h"

// Writes "sprtool: MESSAGE" and where the command's help is, on one line;
// returns kExitUsage.
int usageError(std::ostream& err, const std::string& message, const char* command);
// "(sprtool COMMAND --help tells more)" for the command of that name.
std::string helpHint(const char* command);
// A path as messages and reports show it: on Windows with a backslash
// between its parts, as Windows users type and read paths (names built
// here join with '/', which the file functions take as well, and a '/' the
// user typed shows as a backslash with them); elsewhere as it is.
std::string shownPath(const std::string& path);
// Writes "sprtool: FILE: REASON", FILE as shownPath shows it; returns
// kExitFileError.
int fileError(std::ostream& err, const std::string& file, const std::string& reason);
// Starts a line about something done otherwise than asked, which does not
// fail the command: writes "sprtool: warning: FILE: " and returns `err` for
// the rest of the line.
std::ostream& warningAbout(std::ostream& err, const std::string& file);
