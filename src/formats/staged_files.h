#pragma once
// The files of one batch, landed all or none. A file that replaces another
// is written to a temporary beside its target as it comes (from any
// thread) and lands at commit, keeping the old file until the batch is
// whole; a new file lands under its name at once (made nameless and linked
// when whole, so that making thousands of names overlaps the rest of the
// work) and is removed again if the batch fails. When a landing fails,
// those before it are taken back (new files removed, replaced ones put
// back), so a batch that fails leaves its folders as they were, and one
// that is never committed leaves nothing behind. Only a process killed
// midway leaves the new files it had made.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

enum class StagedLanding {
    New,         // the name must be free when the batch lands
    KeepIfSame,  // a file there with these very bytes stays; any other stops the batch
    Replace,     // whatever is there is replaced (a device or FIFO is written into)
};

struct StagedFailure {
    std::string target;
    std::string reason;
    bool existed = false;  // the name was taken (New) or held other bytes (KeepIfSame)
};

class StagedFiles {
public:
    StagedFiles() = default;
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;
    ~StagedFiles();

    // Writes `size` bytes to a temporary for `target`; `order` places the
    // file in the batch (failures are reported for the lowest). False
    // with the reason when it cannot be written.
    bool stage(std::size_t order, const std::string& target, const uint8_t* data, std::size_t size,
               StagedLanding landing, StagedFailure& failure);
    // Lands every staged file in order and flushes them to the disk. False
    // with the first failure, the folders as they were.
    bool commit(StagedFailure& failure);
    // Removes every temporary not landed.
    void discard();

private:
    struct Entry {
        std::size_t order = 0;
        std::string target, temporary;
        std::string kept;     // the file it replaced, until the batch is whole
        bool landed = false;  // under its name since commit began
        StagedLanding landing = StagedLanding::New;
        std::vector<uint8_t> writeThrough;  // for a device or FIFO at the target
        bool isWriteThrough = false;
        bool landedAtOnce = false;  // a new file, already under its name
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;
};
