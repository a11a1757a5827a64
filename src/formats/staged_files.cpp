#include "formats/staged_files.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include "formats/file_io.h"
#include "formats/file_io_parts.h"

namespace {

// Calls work(0) .. work(count - 1) on up to four threads; a few items are
// done on this one.
void forEachInParallel(std::size_t count, const std::function<void(std::size_t)>& work) {
    constexpr std::size_t kItemsForAThread = 64;
    const std::size_t threads =
        std::min<std::size_t>({4, std::max(1u, std::thread::hardware_concurrency()), count / kItemsForAThread + 1});
    std::atomic<std::size_t> next{0};
    const auto run = [&] {
        for (std::size_t i = next++; i < count; i = next++) work(i);
    };
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(run);
    run();
    for (std::thread& helper : helpers) helper.join();
}

bool holdsBytes(const std::string& target, const uint8_t* data, std::size_t size) {
    std::vector<uint8_t> bytes;
    std::string error;
    return readWholeFile(target, size, bytes, error) == ReadResult::Ok && bytes.size() == size &&
           std::equal(bytes.begin(), bytes.end(), data);
}

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

StagedFiles::~StagedFiles() { discard(); }

bool StagedFiles::stageFolder(const std::string& folder, std::string& error) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!aside_.empty() || !makeFolderAside(folder, aside_, error)) return false;
    folder_ = withoutTrailingSlashes(folder);
    return true;
}

bool StagedFiles::stage(std::size_t order, const std::string& target, const uint8_t* data, std::size_t size,
                        StagedLanding landing, StagedFailure& failure) {
    const file_io_parts::SplitPath split = file_io_parts::splitPath(target);
    // A file of the folder made on the side: the folder is new, so nothing
    // there can clash, and it lands with the folder.
    if (!aside_.empty() && !split.folder.empty() && withoutTrailingSlashes(split.folder) == folder_) {
        std::string error;
        if (writeNewFileAside(aside_ + "/" + split.base, data, size, error)) return true;
        failure = {target, error, false};
        return false;
    }
    Entry entry;
    entry.order = order, entry.target = target, entry.landing = landing;
    if (landing != StagedLanding::New) {
        const PathKind kind = kindOfPath(target);
        // A name free now must still be free when the batch lands.
        if (kind == PathKind::Missing && landing == StagedLanding::KeepIfSame) entry.landing = StagedLanding::New;
        // A file that already holds these bytes stays, read-only or not.
        if (kind == PathKind::PlainFile && landing == StagedLanding::KeepIfSame && holdsBytes(target, data, size))
            return true;
        if (kind == PathKind::PlainFile && isReadOnlyFile(target)) {
            failure = {target, kReadOnlyReason, false};
            return false;
        }
        if (kind == PathKind::PlainFile && landing == StagedLanding::KeepIfSame) {
            failure = {target, "exists with other bytes; nothing was written (--force replaces it)", true};
            return false;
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

bool StagedFiles::stageRemoval(std::size_t order, const std::string& target, StagedFailure& failure) {
    const PathKind kind = kindOfPath(target);
    if (kind == PathKind::Missing) return true;
    if (kind != PathKind::PlainFile) {
        failure = {target, "is not a plain file; it was left as it is", false};
        return false;
    }
    if (isReadOnlyFile(target)) {
        failure = {target, kReadOnlyReason, false};
        return false;
    }
    // An empty file lands in its place, keeping the old one aside as a
    // replacement does, and goes itself once the batch is whole.
    Entry entry;
    entry.order = order, entry.target = target, entry.landing = StagedLanding::Replace, entry.removal = true;
    const uint8_t nothing = 0;
    std::string error;
    if (!writeTemporaryBeside(target, &nothing, 0, TemporaryFlush::None, entry.temporary, error)) {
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
    // Landed on a few threads: each name is one operation on its folder,
    // and thousands of them one after another would be most of a batch.
    // Devices and FIFOs first: what is written into them cannot be taken
    // back, so they are written while nothing else has landed.
    for (const Entry& entry : entries_) {
        if (!entry.isWriteThrough) continue;
        std::string error;
        if (!replaceResolvedFile(entry.target, entry.writeThrough.data(), entry.writeThrough.size(), error)) {
            failure = {entry.target, error, false};
            for (const Entry& other : entries_)
                if (!other.temporary.empty()) removeFile(other.temporary);
            entries_.clear();
            if (!aside_.empty()) removeFolderAside(aside_);
            aside_.clear();
            return false;
        }
    }
    std::mutex failed;
    bool anyFailed = false;
    std::size_t failedOrder = 0;
    forEachInParallel(entries_.size(), [&](std::size_t i) {
        Entry& entry = entries_[i];
        if (entry.isWriteThrough) return;
        {
            const std::lock_guard<std::mutex> stop(failed);
            if (anyFailed) return;
        }
        std::string error;
        bool existed = false;
        const bool done = entry.landing == StagedLanding::New
                              ? landWithoutReplacing(entry.temporary, entry.target, existed, error)
                              : landKeepingOld(entry.temporary, entry.target, entry.kept, error);
        entry.temporary.clear();  // landed, or removed by the landing
        entry.landed = done;
        if (done) return;
        const std::lock_guard<std::mutex> stop(failed);
        if (!anyFailed || entry.order < failedOrder) {
            failure = {entry.target, error, existed};
            failedOrder = entry.order;
        }
        anyFailed = true;
    });
    std::vector<std::string> folders;
    for (const Entry& entry : entries_) {
        const std::string folder = file_io_parts::splitPath(entry.target).folder;
        if (folders.empty() || folders.back() != folder) folders.push_back(folder);
    }
    if (!aside_.empty()) folders.push_back(file_io_parts::splitPath(folder_).folder);
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    // The folder made on the side lands last, once everything is on the
    // disk: it appears whole or not at all.
    if (!anyFailed && !aside_.empty()) {
        flushFolders(folders);
        anyFailed = !landFolderAside(failure);
    }
    if (anyFailed) {
        if (!aside_.empty()) removeFolderAside(aside_);
        aside_.clear(), folder_.clear();
        // Taken back: each replaced file returns, each new one goes.
        for (Entry& entry : entries_) {
            std::string ignored;
            if (entry.landed && !entry.kept.empty())
                renameOver(entry.kept, entry.target, ignored);
            else if (entry.landed)
                removeFile(entry.target);
            if (!entry.temporary.empty()) removeFile(entry.temporary);
        }
        entries_.clear();
        return false;
    }
    forEachInParallel(entries_.size(), [this](std::size_t i) {
        if (entries_[i].removal) removeFile(entries_[i].target);
        if (!entries_[i].kept.empty()) removeFile(entries_[i].kept);
    });
    if (folder_.empty()) flushFolders(folders);  // otherwise done before the folder landed
    entries_.clear();
    folder_.clear();
    return true;
}

bool StagedFiles::landFolderAside(StagedFailure& failure) {
    std::string error;
    bool existed = false;
    if (!landFolder(aside_, folder_, existed, error)) {
        failure = {folder_, error, existed};
        return false;
    }
    aside_.clear();
    return true;
}

void StagedFiles::discard() {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (const Entry& entry : entries_) {
        if (!entry.temporary.empty()) removeFile(entry.temporary);
    }
    entries_.clear();
    if (!aside_.empty()) removeFolderAside(aside_);
    aside_.clear(), folder_.clear();
}
