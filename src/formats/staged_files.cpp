#include "formats/staged_files.h"

#include <algorithm>

#include "formats/file_io.h"
#include "formats/file_io_parts.h"

namespace {

bool holdsBytes(const std::string& target, const uint8_t* data, std::size_t size) {
    std::vector<uint8_t> bytes;
    std::string error;
    return readWholeFile(target, size, bytes, error) == ReadResult::Ok && bytes.size() == size &&
           std::equal(bytes.begin(), bytes.end(), data);
}

}  // namespace

StagedFiles::~StagedFiles() { discard(); }

bool StagedFiles::stage(std::size_t order, const std::string& target, const uint8_t* data, std::size_t size,
                        StagedLanding landing, StagedFailure& failure) {
    Entry entry;
    entry.order = order, entry.target = target, entry.landing = landing;
    if (landing != StagedLanding::New) {
        const PathKind kind = kindOfPath(target);
        // A name free now must still be free when the batch lands.
        if (kind == PathKind::Missing && landing == StagedLanding::KeepIfSame) entry.landing = StagedLanding::New;
        if (kind == PathKind::PlainFile && isReadOnlyFile(target)) {
            failure = {target, kReadOnlyReason, false};
            return false;
        }
        if (kind == PathKind::PlainFile && landing == StagedLanding::KeepIfSame) {
            if (!holdsBytes(target, data, size)) {
                failure = {target, "exists with other bytes; nothing was written (--force replaces it)", true};
                return false;
            }
            return true;  // it stays as it is
        }
        if (kind == PathKind::Folder) {
            failure = {target, "cannot replace a folder with a file", true};
            return false;
        }
        if (kind == PathKind::Other) {
            if (landing != StagedLanding::Replace) {
                failure = {target, "is not a plain file; nothing was written", true};
                return false;
            }
            // A device or FIFO is written into once the files have landed.
            entry.isWriteThrough = true;
            entry.writeThrough.assign(data, data + size);
            const std::lock_guard<std::mutex> lock(mutex_);
            entries_.push_back(std::move(entry));
            return true;
        }
    }
    std::string error;
    if (!writeTemporaryBeside(target, data, size, TemporaryFlush::None, entry.temporary, error)) {
        failure = {target, error, false};
        return false;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(std::move(entry));
    return true;
}

bool StagedFiles::commit(StagedFailure& failure) {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
    struct Landed {
        std::string target, kept;
    };
    std::vector<Landed> landed;
    landed.reserve(entries_.size());
    bool ok = true;
    for (Entry& entry : entries_) {
        if (entry.isWriteThrough) continue;
        std::string error, kept;
        bool existed = false;
        const bool done = entry.landing == StagedLanding::New
                              ? landWithoutReplacing(entry.temporary, entry.target, existed, error)
                              : landKeepingOld(entry.temporary, entry.target, kept, error);
        entry.temporary.clear();  // landed or removed by the landing
        if (!done) {
            failure = {entry.target, error, existed};
            ok = false;
            break;
        }
        landed.push_back({entry.target, kept});
    }
    if (!ok) {
        // Taken back, newest first: each replaced file returns, each new one goes.
        for (auto it = landed.rbegin(); it != landed.rend(); ++it) {
            std::string ignored;
            if (!it->kept.empty())
                renameOver(it->kept, it->target, ignored);
            else
                removeFile(it->target);
        }
        for (Entry& entry : entries_)
            if (!entry.temporary.empty()) removeFile(entry.temporary);
        entries_.clear();
        return false;
    }
    for (const Landed& l : landed)
        if (!l.kept.empty()) removeFile(l.kept);
    std::vector<std::string> folders;
    for (const Entry& entry : entries_) {
        const std::string folder = file_io_parts::splitPath(entry.target).folder;
        if (folders.empty() || folders.back() != folder) folders.push_back(folder);
    }
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    flushFolders(folders);
    for (const Entry& entry : entries_) {
        if (!entry.isWriteThrough) continue;
        std::string error;
        if (!replaceResolvedFile(entry.target, entry.writeThrough.data(), entry.writeThrough.size(), error)) {
            failure = {entry.target, error, false};
            entries_.clear();
            return false;
        }
    }
    entries_.clear();
    return true;
}

void StagedFiles::discard() {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (const Entry& entry : entries_)
        if (!entry.temporary.empty()) removeFile(entry.temporary);
    entries_.clear();
}
