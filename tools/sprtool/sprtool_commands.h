#pragma once
// The sprtool command line: companion commands that share the editor's
// file formats. Exit codes: 0 success, 1 a file that cannot be read, is
// refused or cannot be written, 2 a usage error.
#include <ostream>
#include <string>
#include <vector>

constexpr int kExitOk = 0;
constexpr int kExitFileError = 1;
constexpr int kExitUsage = 2;

// args excludes the program name.
int runSprtool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
