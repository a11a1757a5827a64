#pragma once
// What a file looks like from outside, for noticing that another program
// saved it: whether it is there, its size, when it was last written and
// which file the name leads to (a save that renames a new file over it
// gives another). Reading a stamp costs one status call and no read.
#include <cstdint>
#include <string>

struct FileStamp {
    bool exists = false;
    uint64_t size = 0;
    int64_t written = 0;  // in the system's finest unit
    int64_t changed = 0;  // the status change (POSIX) or the creation (Windows)
    uint64_t volume = 0, index = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

FileStamp stampOf(const std::string& path);
