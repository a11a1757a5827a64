/*
 * Keeps the parsed cut list in editor.work.cutList and reads the file again only when its stamp
 * differs. Readers go through currentCutList; changes go through changeCutList, which looks at the
 * file afresh, edits a copy and replaces the whole file. Records that wait in the cache's
 * unrecorded list are written after a reading that succeeds.
 */
#include "editor/cut_list_file.h"

#include <new>
#include <vector>

#include "editor/editor_state.h"
#include "editor/report.h"
#include "formats/file_io.h"
#include "platform/platform.h"

namespace {

constexpr uint32_t kLookEveryMs = 250;

std::string listName() { return resolveNameIgnoringCase(kCutListFileName); }

void readInto(CutListCache& cache, const std::string& name, const FileStamp& stamp) {
    cache.looked = true;
    // The stamp is stored even if reading then fails, so a refused file is not tried again until
    // its stamp changes.
    cache.stamp = stamp;
    cache.list = CutList{};
    cache.refusal.clear();
    if (!stamp.exists) {
        cache.state = CutListCache::State::Missing;
        return;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    const ReadResult read = readWholeFile(name, kMaxCutListBytes, bytes, error);
    // The file can vanish between the stamp and the read.
    if (read == ReadResult::Missing) {
        cache.state = CutListCache::State::Missing;
        return;
    }
    if (read == ReadResult::Ok && parseCutList(bytes.data(), bytes.size(), cache.list, error)) {
        cache.state = CutListCache::State::Read;
        return;
    }
    cache.state = CutListCache::State::Refused;
    cache.refusal = error;
}

// Saves made while the list could not be read join it once it can.
void addUnrecorded() {
    Editor& editor = currentEditor();
    CutListCache& cache = editor.work.cutList;
    if (cache.state != CutListCache::State::Read || cache.unrecorded.empty()) return;
    std::vector<CutRecord> records;
    // Emptied before changeCutList, which calls currentCutList and may come back here: the nested
    // call then finds nothing to add and returns. A failed write puts the records back, to be
    // tried after the next reading.
    records.swap(cache.unrecorded);
    std::string why;
    if (changeCutList(
            [&](CutList& list) {
                for (const CutRecord& r : records) putRecord(list, r);
            },
            why)) {
        reportProblem(std::string(kCutListFileName) + " reads again: the records of " + std::to_string(records.size()) +
                      " sprite(s) saved meanwhile were added");
    } else {
        cache.unrecorded = std::move(records);
        reportProblem(std::string(kCutListFileName) + " not updated: " + why);
    }
}

}  // namespace

const CutListCache& currentCutList(bool fresh) {
    Editor& editor = currentEditor();
    CutListCache& cache = editor.work.cutList;
    const uint32_t now = platform::tickMs();
    // Looked at 1000 ms, a call at 1200 gets the cache without touching the disk; one at 1250
    // checks the stamp.
    if (!fresh && cache.looked && now - cache.lookedAt < kLookEveryMs) return cache;
    cache.lookedAt = now;
    const std::string name = listName();
    const FileStamp stamp = stampOf(name);
    if (cache.looked && stamp == cache.stamp) return cache;
    try {
        readInto(cache, name, stamp);
    } catch (const std::bad_alloc&) {
        cache.state = CutListCache::State::Refused;
        cache.refusal = "not enough memory to read it";
    }
    addUnrecorded();
    return cache;
}

bool keepingCutList() {
    Editor& editor = currentEditor();
    // A refused list counts as kept too, since only Missing means there is no file.
    return editor.settings.work.keepCutList || editor.work.cutList.started ||
           currentCutList().state != CutListCache::State::Missing;
}

void startCutList() {
    Editor& editor = currentEditor();
    editor.work.cutList.started = true;
}

// The record lies in the cached list, so do not hold the pointer across a call that may reload or
// change it.
const CutRecord* recordOf(int spriteNumber) {
    const CutListCache& cache = currentCutList();
    return cache.state == CutListCache::State::Read ? findRecord(cache.list, spriteNumber) : nullptr;
}

bool changeCutList(const std::function<void(CutList&)>& change, std::string& why, bool* refused) {
    Editor& editor = currentEditor();
    CutListCache& cache = editor.work.cutList;
    if (refused != nullptr) *refused = false;
    currentCutList(true);
    if (cache.state == CutListCache::State::Refused) {
        if (refused != nullptr) *refused = true;
        why = "it cannot be read (" + cache.refusal + "); it was left as it is";
        return false;
    }
    // Working on a copy leaves the cache matching the file when the write fails. A missing file
    // starts from an empty list.
    CutList list = cache.list;
    change(list);
    // An unchanged list that was read is not rewritten; a missing one is written even without
    // records.
    if (cache.state == CutListCache::State::Read && list.records == cache.list.records) return true;
    const std::string text = cutListText(list);
    const std::string name = listName();
    if (!replaceFile(name, reinterpret_cast<const uint8_t*>(text.data()), text.size(), why)) return false;
    cache.list = std::move(list);
    cache.state = CutListCache::State::Read;
    // Taking the new file's stamp keeps the next look from reading back what was just written.
    cache.stamp = stampOf(name);
    cache.looked = true;
    return true;
}
