#pragma once
// Whole-file reads and crash-safe whole-file writes, with names matched the
// way a case-insensitive file system would match them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The name to open for `path`: the path itself when it exists, otherwise the
// one entry of its folder whose name matches it ignoring ASCII case (the first
// in byte order if several do), otherwise the path unchanged.
std::string resolveNameIgnoringCase(const std::string& path);

// The names of one folder, read once, for writers of many files that must
// not read the folder again for every name.
struct FolderListing {
    std::unordered_set<std::string> names;
    std::unordered_map<std::string, std::string> byLowerCase;  // the first in byte order
};
FolderListing listFolder(const std::string& folder);
// What resolveNameIgnoringCase would give for `name` in that folder, as it
// stood when it was listed.
std::string resolveInListing(const FolderListing& listing, const std::string& name);

// The absolute path of the working folder, or "." when it cannot be had.
std::string workingFolder();

// True when both names lead to one file (links and other names of it
// included); false when either is missing.
bool isSameFile(const std::string& a, const std::string& b);
// What every name of one file shares (device and file number); false when
// the name leads to no file.
struct FileIdentity {
    uint64_t volume = 0, index = 0;
    bool operator==(const FileIdentity& other) const { return volume == other.volume && index == other.index; }
};
bool identityOf(const std::string& path, FileIdentity& identity);
// What a name leads to now: nothing, a plain file, a folder, or something
// else (a device, a FIFO, a socket).
enum class PathKind { Missing, PlainFile, Folder, Other };
PathKind kindOfPath(const std::string& path);

enum class ReadResult { Ok, Missing, Failed };

// Reads a whole regular file of at most maxBytes into `bytes`. Missing means
// no such file; Failed comes with the reason in `error`.
ReadResult readWholeFile(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& bytes,
                         std::string& error);

// A regular file read in pieces, for files too large to hold whole: opened
// with readWholeFile's checks (a regular file of at most maxBytes), then
// read from the start a piece at a time.
struct FileReader {
    intptr_t handle = -1;
    uint64_t size = 0;
    FileReader() = default;
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;
    ~FileReader();
};
ReadResult openFileReader(const std::string& path, std::size_t maxBytes, FileReader& file, std::string& error);
// Up to `room` bytes from where the last read ended; 0 at the end of the
// file or when it cannot be read.
std::size_t readFilePiece(FileReader& file, uint8_t* buffer, std::size_t room);
// `count` bytes at `offset`, leaving the position of readFilePiece alone.
bool readFileAt(FileReader& file, uint64_t offset, uint8_t* buffer, std::size_t count);

// Replaces `path` with `size` bytes so that the old file stays whole until
// the new one is complete: the bytes go to a temporary file of this save's
// own beside it (created exclusively, so never a planted link or another
// writer's file), which is then renamed over it. Every write and the close
// are checked. On failure the old file is untouched, the temporary is
// removed and `error` says why. Writers running at once never share a
// temporary: a reader sees a whole old or a whole new file.
bool replaceFile(const std::string& path, const uint8_t* data, std::size_t size, std::string& error);
// The same for a target already resolved (no look-up of its name). A
// character device or FIFO at the target is written into as it stands (it
// is never removed or replaced); a FIFO that nobody reads is refused at
// once. Any other target that is not a regular file is refused, and so is
// a read-only file.
bool replaceResolvedFile(const std::string& target, const uint8_t* data, std::size_t size, std::string& error);

// A save's temporary: the bytes written to a new file of this process's
// own beside `target` (named as temporaryPrefixFor says, created
// exclusively), with the permissions of the file it will replace or those
// of a new file. `temporary` gets its name; on failure nothing is left.
// Flush puts the bytes on the disk before it returns (a single save);
// a batch flushes once for all its files instead (flushFolders).
enum class TemporaryFlush { None, Flush };
bool writeTemporaryBeside(const std::string& target, const uint8_t* data, std::size_t size, TemporaryFlush flush,
                          std::string& temporary, std::string& error);
// Lands a finished temporary at `target` and keeps the file it replaces
// under a temporary's name in `kept` ("" when there was none), so that the
// old file can be put back (renameOver) or let go (removeFile).
bool landKeepingOld(const std::string& temporary, const std::string& target, std::string& kept, std::string& error);
// Removes a file; true when it is gone (or was never there).
bool removeFile(const std::string& path);
// Puts what was written in these folders on the disk: one call for a
// whole batch, before it reports success.
void flushFolders(const std::vector<std::string>& folders);
// True for a regular file that nobody may write: the user protected it,
// and no save replaces it.
bool isReadOnlyFile(const std::string& path);
constexpr const char* kReadOnlyReason = "is read-only; it was left as it is";

// Writes a new file at `target` that can never replace one: a file that is
// there, or that appears while this one is written, makes it fail with
// `existed` set and the name left as the other writer made it.
// Writers of a batch sweep the folder themselves once (removeStaleTemporariesOnce)
// and then pass AlreadyDone, so that no file pays for it.
enum class FolderSweep { Once, AlreadyDone };
bool createNewFile(const std::string& target, const uint8_t* data, std::size_t size, bool& existed, std::string& error,
                   FolderSweep sweep = FolderSweep::Once);

// The longest name of one folder entry the file systems in use take.
constexpr std::size_t kMaxNameBytes = 255;

// Temporaries are named ".NAME.saving-PID-XXXXXX" beside the target (NAME
// shortened so that the whole fits kMaxNameBytes). A
// writer that was killed leaves its temporary behind; the first save of a
// process into a folder removes those whose process no longer runs and
// that have not changed for a minute, and a folder aside of such a writer
// with its files.
std::string temporaryPrefixFor(const std::string& path);
bool isTemporaryName(const std::string& name);
// Removes the temporaries in `folder` ("" or ending in '/') whose writer
// no longer runs and that are a minute old; returns how many.
int removeStaleTemporaries(const std::string& folder);
// The same, once per folder until forgetSweptFolders (safe to call from
// any thread).
void removeStaleTemporariesOnce(const std::string& folder);
// The folders swept are forgotten: the next save into each sweeps it
// again, as in a new process.
void forgetSweptFolders();

// A batch's new folder, made whole on the side: a hidden folder beside
// `folder` named as a temporary of it (so that the sweep of its parent
// finds it when its writer was killed) is filled under the files' own
// names and given the folder's name in one step once whole, where landing
// each file on its own would take one entry made and renamed per file.
// False with no error where the system cannot rename a folder into place
// without replacing one (each file then lands on its own).
bool makeFolderAside(const std::string& folder, std::string& aside, std::string& error);
// A new file in a folder aside: created exclusively, never through a link.
bool writeNewFileAside(const std::string& path, const uint8_t* data, std::size_t size, std::string& error);
// Gives the whole folder `aside` the name `folder`, which must be free
// (`existed` when it was taken), and flushes that name to the disk.
bool landFolder(const std::string& aside, const std::string& folder, bool& existed, std::string& error);
// Removes a folder aside with the files in it.
void removeFolderAside(const std::string& aside);

// The last step of a replacement for writers that make the temporary
// themselves: renames the finished temporary over `target`, or removes it
// and says why.
bool renameOver(const std::string& temporary, const std::string& target, std::string& error);
// The same for a target that must not exist: never replaces a file.
bool landWithoutReplacing(const std::string& temporary, const std::string& target, bool& existed, std::string& error);
