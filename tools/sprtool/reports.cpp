/*
 * Builds the one-line messages that commands write to the error stream and hands back the matching
 * exit code, so that a caller can report and leave in one return statement. Messages about files
 * pass the path through shownPath; usage messages end with helpHint.
 */
#include "sprtool/reports.h"

#include <algorithm>

std::string helpHint(const char* command) {
    // A null or empty name falls back to the hint at the list of commands.
    return command != nullptr && *command != '\0' ? std::string("(sprtool ") + command + " --help tells more)"
                                                  : std::string("(sprtool --help lists the commands)");
}

int usageError(std::ostream& err, const std::string& message, const char* command) {
    err << "sprtool: " << message << " " << helpHint(command) << "\n";
    return kExitUsage;
}

std::string shownPath(const std::string& path) {
#ifdef _WIN32
    // '/' is never a byte of a longer UTF-8 character.
    std::string shown = path;
    std::replace(shown.begin(), shown.end(), '/', '\\');
    return shown;
#else
    return path;
#endif
}

std::ostream& warningAbout(std::ostream& err, const std::string& file) {
    return err << "sprtool: warning: " << shownPath(file) << ": ";
}

int fileError(std::ostream& err, const std::string& file, const std::string& reason) {
    err << "sprtool: " << shownPath(file) << ": " << reason << "\n";
    return kExitFileError;
}
