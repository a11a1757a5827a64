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
// Why a file could not be made in the folder `path` names, when that
// folder is missing or (notAFolder) is a file.
std::string missingFolderReason(const std::string& path, bool notAFolder);
// ".NAME.saving-PID-XXXXXX": the process that writes it, then six letters
// that make the name its own.
bool parseTemporary(const char* name, unsigned long& pid);

}  // namespace file_io_parts
