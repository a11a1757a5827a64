#include "sprtool/reports.h"

std::string helpHint(const char* command) {
    return command != nullptr && *command != '\0' ? std::string("(sprtool ") + command + " --help tells more)"
                                                  : std::string("(sprtool --help lists the commands)");
}

int usageError(std::ostream& err, const std::string& message, const char* command) {
    err << "sprtool: " << message << " " << helpHint(command) << "\n";
    return kExitUsage;
}

int fileError(std::ostream& err, const std::string& file, const std::string& reason) {
    err << "sprtool: " << file << ": " << reason << "\n";
    return kExitFileError;
}
