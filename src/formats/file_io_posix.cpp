#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "formats/file_io.h"
#include "formats/file_io_parts.h"

namespace {

using file_io_parts::lowerAscii;
using file_io_parts::parseTemporary;
using file_io_parts::splitPath;
using file_io_parts::SplitPath;

bool exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

const char* kindOfFile(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a plain file";
}

std::string reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool writeAll(int fd, const uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::string resolveNameIgnoringCase(const std::string& path) {
    if (exists(path)) return path;
    const SplitPath split = splitPath(path);
    return split.folder + resolveInListing(listFolder(split.folder), split.base);
}

FolderListing listFolder(const std::string& folder) {
    FolderListing listing;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return listing;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        listing.names.insert(name);
        std::string& first = listing.byLowerCase[lowerAscii(name)];
        if (first.empty() || name < first) first = name;
    }
    closedir(dir);
    return listing;
}

bool isSameFile(const std::string& a, const std::string& b) {
    struct stat x {
    }, y{};
    return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

bool identityOf(const std::string& path, FileIdentity& identity) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return false;
    identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    return true;
}

PathKind kindOfPath(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return PathKind::Missing;
    if (S_ISREG(st.st_mode)) return PathKind::PlainFile;
    return S_ISDIR(st.st_mode) ? PathKind::Folder : PathKind::Other;
}

FileReader::~FileReader() {
    if (handle >= 0) close(static_cast<int>(handle));
}

ReadResult openFileReader(const std::string& path, std::size_t maxBytes, FileReader& file, std::string& error) {
    // Opening a FIFO for reading would wait for a writer; without blocking it
    // opens at once, and the check below refuses it.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return ReadResult::Missing;
        error = reason("cannot open");
        return ReadResult::Failed;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        error = reason("cannot read its size");
        close(fd);
        return ReadResult::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        error = std::string("not a regular file (") + kindOfFile(st.st_mode) + ")";
        close(fd);
        return ReadResult::Failed;
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        error =
            "file is " + std::to_string(st.st_size) + " bytes, more than the " + std::to_string(maxBytes) + " allowed";
        close(fd);
        return ReadResult::Failed;
    }
    if (file.handle >= 0) close(static_cast<int>(file.handle));
    file.handle = fd;
    file.size = static_cast<uint64_t>(st.st_size);
    return ReadResult::Ok;
}

std::size_t readFilePiece(FileReader& file, uint8_t* buffer, std::size_t room) {
    for (;;) {
        const ssize_t n = read(static_cast<int>(file.handle), buffer, room);
        if (n < 0 && errno == EINTR) continue;
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }
}

bool readFileAt(FileReader& file, uint64_t offset, uint8_t* buffer, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n =
            pread(static_cast<int>(file.handle), buffer + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

ReadResult readWholeFile(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& bytes,
                         std::string& error) {
    FileReader file;
    const ReadResult opened = openFileReader(path, maxBytes, file, error);
    if (opened != ReadResult::Ok) return opened;
    std::vector<uint8_t> data(static_cast<std::size_t>(file.size));
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = read(static_cast<int>(file.handle), data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = reason("cannot read");
            return ReadResult::Failed;
        }
        if (n == 0) break;  // the file shrank while being read
        done += static_cast<std::size_t>(n);
    }
    data.resize(done);
    bytes = std::move(data);
    return ReadResult::Ok;
}

namespace {

bool processAlive(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

// The process's umask, read once (reading it means setting it, which
// writers on other threads must never see).
mode_t processUmask() {
    static const mode_t mask = [] {
        const mode_t value = umask(0);
        umask(value);
        return value;
    }();
    return mask;
}

// The permissions a new file gets from this process: 0666 less the umask.
mode_t newFileMode() { return 0666 & ~processUmask(); }

}  // namespace

// Once per folder and process: the first save there pays for one read of
// the folder. Writers on several threads may call it at once.
namespace {

// The folders this process has swept, by file identity.
struct SweptFolders {
    std::mutex guard;
    std::set<std::pair<dev_t, ino_t>> folders;
};
SweptFolders swept;

}  // namespace

void removeStaleTemporariesOnce(const std::string& folder) {
    const std::lock_guard<std::mutex> lock(swept.guard);
    struct stat st {};
    if (stat(folder.empty() ? "." : folder.c_str(), &st) != 0) return;
    if (!swept.folders.insert({st.st_dev, st.st_ino}).second) return;
    removeStaleTemporaries(folder);
}

void forgetSweptFolders() {
    const std::lock_guard<std::mutex> lock(swept.guard);
    swept.folders = {};
}

int removeStaleTemporaries(const std::string& folder) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return 0;
    // A writer on another machine or in another process namespace has a
    // number that means nothing here: only temporaries left for a minute
    // are taken as abandoned.
    const time_t abandonedBefore = time(nullptr) - 60;
    int removed = 0;
    while (const dirent* entry = readdir(dir)) {
        unsigned long pid = 0;
        if (!parseTemporary(entry->d_name, pid) || processAlive(static_cast<pid_t>(pid))) continue;
        const std::string path = folder + entry->d_name;
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || st.st_mtime >= abandonedBefore) continue;
        if (S_ISDIR(st.st_mode)) {
            removeFolderAside(path);
            if (!exists(path)) ++removed;
        } else if (unlink(path.c_str()) == 0) {
            ++removed;
        }
    }
    closedir(dir);
    return removed;
}

bool replaceFile(const std::string& path, const uint8_t* data, std::size_t size, std::string& error) {
    const std::string target = resolveNameIgnoringCase(path);
    return replaceResolvedFile(target, data, size, error);
}

namespace {

// Writes into a device or FIFO that already stands at `target`, as cp does:
// no temporary and no rename, which would put a plain file in its place. A
// FIFO that nobody reads is refused at once instead of waited on.
bool writeThrough(const std::string& target, const uint8_t* data, std::size_t size, std::string& error) {
    const int fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = errno == ENXIO ? std::string("a FIFO that nobody reads") : reason("cannot open");
        return false;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    bool ok = writeAll(fd, data, size);
    if (!ok) error = reason("cannot write");
    if (close(fd) != 0 && ok) {
        error = reason("cannot write");
        ok = false;
    }
    return ok;
}

enum class Landing { Replace, NeverReplace };

// Flushes a folder's entries to the disk, so that a rename in it survives a
// power cut.
void flushFolder(const std::string& folder) {
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Writes the bytes to a temporary of this save's own beside `target` and
// lands it there; a replacement is flushed to the disk before and after
// the rename.
bool writeBeside(const std::string& target, const uint8_t* data, std::size_t size, Landing landing, bool& existed,
                 std::string& error, bool sweep) {
    if (sweep) removeStaleTemporariesOnce(splitPath(target).folder);
    std::string temporary;
    // A single save is flushed on its own; the new files of a batch are
    // flushed together once it is whole (flushFolders).
    const TemporaryFlush flush = landing == Landing::Replace ? TemporaryFlush::Flush : TemporaryFlush::None;
    if (!writeTemporaryBeside(target, data, size, flush, temporary, error)) return false;
    const bool landed = landing == Landing::Replace ? renameOver(temporary, target, error)
                                                    : landWithoutReplacing(temporary, target, existed, error);
    if (landed) flushFolder(splitPath(target).folder);
    return landed;
}

}  // namespace

bool writeTemporaryBeside(const std::string& target, const uint8_t* data, std::size_t size, TemporaryFlush flush,
                          std::string& temporary, std::string& error) {
    // A name of its own, created exclusively: never an existing file, never
    // a planted link, never another writer's temporary.
    temporary = temporaryPrefixFor(target) + std::to_string(getpid()) + "-XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        error = errno == ENOENT || errno == ENOTDIR ? file_io_parts::missingFolderReason(target, errno == ENOTDIR)
                                                    : reason("cannot create a temporary file");
        temporary.clear();
        return false;
    }
    // The permissions of the file being replaced, or those of a new file.
    struct stat old {};
    const bool replacing = stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    fchmod(fd, replacing ? (old.st_mode & 07777) : newFileMode());
    bool ok = writeAll(fd, data, size) && (flush == TemporaryFlush::None || fsync(fd) == 0);
    // A batch's file: the disk starts on its bytes now, so that the one
    // flush of the whole batch at its end finds little left to write.
    if (ok && flush == TemporaryFlush::None) sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    if (!ok) error = reason("cannot write");
    if (close(fd) != 0 && ok) {
        error = reason("cannot write");
        ok = false;
    }
    if (!ok) {
        unlink(temporary.c_str());
        temporary.clear();
    }
    return ok;
}

bool landKeepingOld(const std::string& temporary, const std::string& target, std::string& kept, std::string& error) {
    kept.clear();
    // One step where the system has it: the two names swap, and the
    // temporary's name then holds the old file.
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        kept = temporary;
        return true;
    }
    if (errno == ENOENT && !exists(target)) return renameOver(temporary, target, error);
    // Otherwise the old file is moved aside under a name of its own first.
    std::string aside = temporaryPrefixFor(target) + std::to_string(getpid()) + "-XXXXXX";
    const int fd = mkostemp(aside.data(), O_CLOEXEC);
    if (fd < 0) {
        error = reason("cannot create a temporary file");
        unlink(temporary.c_str());
        return false;
    }
    close(fd);
    if (rename(target.c_str(), aside.c_str()) != 0) {
        error = reason("cannot move the old file aside");
        unlink(aside.c_str());
        unlink(temporary.c_str());
        return false;
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        error = reason("cannot replace the file");
        rename(aside.c_str(), target.c_str());
        unlink(temporary.c_str());
        return false;
    }
    kept = aside;
    return true;
}

bool removeFile(const std::string& path) { return unlink(path.c_str()) == 0 || errno == ENOENT; }

void flushFolders(const std::vector<std::string>& folders) {
    // One flush of each file system holds every file of the batch written
    // in it; the folders themselves are flushed for their new names.
    std::set<dev_t> flushed;
    for (const std::string& folder : folders) {
        const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (fstat(fd, &st) == 0 && flushed.insert(st.st_dev).second) syncfs(fd);
        close(fd);
    }
}

bool isReadOnlyFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool replaceResolvedFile(const std::string& target, const uint8_t* data, std::size_t size, std::string& error) {
    struct stat st {};
    if (stat(target.c_str(), &st) == 0) {
        if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) return writeThrough(target, data, size, error);
        if (!S_ISREG(st.st_mode)) {
            error = std::string("cannot replace ") + kindOfFile(st.st_mode) + " with a file";
            return false;
        }
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            error = kReadOnlyReason;
            return false;
        }
    }
    bool existed = false;
    return writeBeside(target, data, size, Landing::Replace, existed, error, true);
}

namespace {

enum class Landed { Yes, No, NotThisWay };

// A file without a name in the target's folder, given its name once it is
// whole: linking fails when the name is taken, and the folder sees one
// entry made instead of a temporary's made and renamed, which is what a
// batch of thousands of files in one folder waits on. NotThisWay where
// the system or the file system cannot (no O_TMPFILE, no /proc).
Landed linkWhenWhole(const std::string& target, const uint8_t* data, std::size_t size, bool& existed,
                     std::string& error) {
#ifdef O_TMPFILE
    const std::string folder = splitPath(target).folder;
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, newFileMode());
    if (fd < 0) return Landed::NotThisWay;
    if (!writeAll(fd, data, size)) {
        error = reason("cannot write");
        close(fd);
        return Landed::No;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        const int failure = errno;
        close(fd);
        if (failure == ENOENT || failure == EPERM || failure == ENOTSUP || failure == EOPNOTSUPP)
            return Landed::NotThisWay;
        existed = failure == EEXIST;
        errno = failure;
        error = existed ? std::string("exists") : reason("cannot create the file");
        return Landed::No;
    }
    if (close(fd) != 0) {
        error = reason("cannot write");
        unlink(target.c_str());
        return Landed::No;
    }
    return Landed::Yes;
#else
    (void)target, (void)data, (void)size, (void)existed, (void)error;
    return Landed::NotThisWay;
#endif
}

}  // namespace

bool createNewFile(const std::string& target, const uint8_t* data, std::size_t size, bool& existed, std::string& error,
                   FolderSweep sweep) {
    existed = false;
    switch (linkWhenWhole(target, data, size, existed, error)) {
        case Landed::Yes: return true;
        case Landed::No: return false;
        case Landed::NotThisWay: break;
    }
    return writeBeside(target, data, size, Landing::NeverReplace, existed, error, sweep == FolderSweep::Once);
}

bool landWithoutReplacing(const std::string& temporary, const std::string& target, bool& existed, std::string& error) {
    existed = false;
    // One step that fails when the name is taken; where the file system
    // cannot do that, a hard link, which cannot replace a name either.
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
    int failure = errno;
    if (failure == EINVAL || failure == ENOSYS || failure == ENOTSUP) {
        const bool linked = link(temporary.c_str(), target.c_str()) == 0;
        failure = errno;
        unlink(temporary.c_str());
        if (linked) return true;
    } else {
        unlink(temporary.c_str());
    }
    existed = failure == EEXIST;
    error = existed ? std::string("exists") : std::string("cannot create the file: ") + std::strerror(failure);
    return false;
}

bool renameOver(const std::string& temporary, const std::string& target, std::string& error) {
    if (rename(temporary.c_str(), target.c_str()) == 0) return true;
    error = reason("cannot replace the file");
    unlink(temporary.c_str());
    return false;
}

std::string workingFolder() {
    char path[PATH_MAX];
    return getcwd(path, sizeof path) != nullptr ? std::string(path) : std::string(".");
}

namespace {

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

bool makeFolderAside(const std::string& folder, std::string& aside, std::string& error) {
    const std::string name = withoutTrailingSlashes(folder);
    const std::string base = splitPath(name).base;
    if (base.empty() || base == "." || base == "..") return false;
    aside = temporaryPrefixFor(name) + std::to_string(getpid()) + "-XXXXXX";
    if (mkdtemp(aside.data()) == nullptr) {
        error = errno == ENOENT || errno == ENOTDIR ? file_io_parts::missingFolderReason(name, errno == ENOTDIR)
                                                    : reason("cannot make a folder");
        aside.clear();
        return false;
    }
    // mkdtemp makes it 0700; it gets what mkdir would have given it.
    chmod(aside.c_str(), 0777 & ~processUmask());
    return true;
}

bool writeNewFileAside(const std::string& path, const uint8_t* data, std::size_t size, std::string& error) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = reason("cannot create the file");
        return false;
    }
    bool ok = writeAll(fd, data, size);
    // The disk starts on its bytes now, as for a batch's temporaries.
    if (ok) sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    if (!ok) error = reason("cannot write");
    if (close(fd) != 0 && ok) {
        error = reason("cannot write");
        ok = false;
    }
    if (!ok) unlink(path.c_str());
    return ok;
}

bool landFolder(const std::string& aside, const std::string& folder, bool& existed, std::string& error) {
    existed = false;
    const std::string name = withoutTrailingSlashes(folder);
    // A folder that appeared meanwhile, even an empty one, is never replaced.
    int landed = renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE);
    if (landed != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
        // A file system without that step: a plain rename, which can take
        // the place of nothing but an empty folder made in the instant
        // between the look and the rename (a file or a folder with
        // anything in it makes it fail).
        struct stat st {};
        if (lstat(name.c_str(), &st) == 0) {
            errno = EEXIST;
        } else {
            landed = rename(aside.c_str(), name.c_str());
        }
    }
    if (landed != 0) {
        existed = errno == EEXIST || errno == ENOTEMPTY;
        error = existed ? std::string("exists") : reason("cannot make the folder");
        return false;
    }
    flushFolder(splitPath(name).folder);
    return true;
}

void removeFolderAside(const std::string& aside) {
    // Opened without following a link, and emptied through that handle: a
    // link put in its place meanwhile is never followed.
    const int fd = open(aside.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    if (DIR* dir = fdopendir(fd)) {
        std::vector<std::string> names;
        while (const dirent* entry = readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        for (const std::string& name : names) unlinkat(dirfd(dir), name.c_str(), 0);
        closedir(dir);
    } else {
        close(fd);
    }
    rmdir(aside.c_str());
}
