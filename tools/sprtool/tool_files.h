#pragma once
// Whole files in and out for sprtool's commands, reported as they fail,
// and the names they go by.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "formats/limits.h"

// Reads a whole file of at most maxBytes (a sprite's limit by default);
// false after reporting why.
bool readFile(const std::string& path, std::vector<uint8_t>& bytes, std::ostream& err,
              std::size_t maxBytes = kMaxFileBytes);
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::ostream& err);
// The same for a command's one output file, where "-" is standard output.
bool writeOutput(const std::string& path, const std::vector<uint8_t>& bytes, std::ostream& out, std::ostream& err);

// "DIR/NAME", or NAME when DIR is empty.
std::string inFolder(const std::string& folder, const std::string& name);

// Orders names as a person would: runs of digits by their number, so
// "2.SPR" comes before "10.SPR".
bool naturalLess(const std::string& a, const std::string& b);
