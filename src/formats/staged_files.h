#pragma once
// The files of one batch, landed all or none. Each file is written to a
// temporary beside its target as it comes (from any thread) and lands at
// commit, on a few threads; a file it replaces is kept until the batch is
// whole. When a landing fails, those before it are taken back (new files
// removed, replaced ones put back), so a batch that fails leaves its
// folders as they were, and one that is never committed leaves nothing
// behind; a process killed midway leaves only hidden temporaries (and a
// hidden folder for a folder the batch makes), which the next save into
// their folder sweeps away once they are a minute old.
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
    // Removes `target` when the batch lands; it is kept aside until the
    // batch is whole, so that a batch that fails puts it back. A name with
    // nothing there is left so; one that is no plain file, or is
    // read-only, is refused. False with the reason.
    bool stageRemoval(std::size_t order, const std::string& target, StagedFailure& failure);
    // Makes `folder`, which is not there yet, whole on the side: each file
    // staged after it that goes straight into it is written under its own
    // name in a hidden folder beside it, and commit gives that folder its
    // name in one step once every other file has landed and all are on
    // the disk. False where the system cannot (the files then land one by
    // one, and `folder` must be made as usual), or with the reason.
    bool stageFolder(const std::string& folder, std::string& error);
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
        bool removal = false;  // the target goes once the batch is whole
    };
    bool landFolderAside(StagedFailure& failure);

    std::mutex mutex_;
    std::vector<Entry> entries_;
    std::string folder_, aside_;  // a folder made on the side, and where it is until commit
};
