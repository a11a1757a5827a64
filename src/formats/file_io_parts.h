#pragma once
// The parts of the file functions that do not touch the system: paths
// split into folder and name, ASCII case, the temporaries' names.
#include <string>

#include "formats/file_io.h"

namespace file_io_parts {

struct SplitPath {
    std::string folder;  // "" for the working folder, else ending in a separator
    std::string base;
};
// Splits at the last '/' (or, on Windows, '\\').
SplitPath splitPath(const std::string& path);
std::string lowerAscii(std::string text);
// ".NAME.saving-PID-XXXXXX": the process that writes it, then six letters
// that make the name its own.
bool parseTemporary(const char* name, unsigned long& pid);

}  // namespace file_io_parts
