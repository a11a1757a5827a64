#pragma once
// What one run will write, named before it writes anything: no output may
// be one of the run's inputs (the same file, by identity or by the name it
// would have) nor another of its outputs, and the folders the outputs need
// are made for the run and taken away again when it fails.
#include <optional>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "formats/file_io.h"

struct RunFiles {
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;  // "-" (standard output) is no file
};

// The first clash reported with both names ("sprtool: OUT: is the same
// file as IN; nothing was written"); true when there was one. On Windows
// an output the system would open as a device or write under another
// name (windows_names.h) is a clash too.
//
// `known` keeps the files a run has looked up, so that checking its files
// again once it knows them all (pack, after the inputs name their images)
// looks up no name twice.
struct KnownFiles {
    std::unordered_map<std::string, std::optional<FileIdentity>> byName;
};
bool refuseClashes(const RunFiles& files, std::ostream& err, KnownFiles* known = nullptr);

// The key two names share when a writer would reach one file through
// them: the folder as the system resolves it and the name matched
// ignoring case (and, on Windows, the dots and spaces it drops at the end).
std::string outputKey(const std::string& path);
// The part of that key a name within its folder gives.
std::string nameKey(std::string name);

// Folders made for a run's outputs, with their parents; those this run
// made are removed again (when still empty) unless it keeps them.
class MadeFolders {
public:
    MadeFolders() = default;
    MadeFolders(const MadeFolders&) = delete;
    MadeFolders& operator=(const MadeFolders&) = delete;
    ~MadeFolders();
    // False after reporting why (a file in the way, no permission).
    bool make(const std::string& folder, std::ostream& err);
    void keep() { made_.clear(); }

private:
    std::vector<std::string> made_;  // in the order made
};
