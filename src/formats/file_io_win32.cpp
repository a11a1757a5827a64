// Whole-file reads and crash-safe writes on Windows. Names are UTF-8
// inside the program and UTF-16 at the API, long ones in the \\?\ form.
// The file system matches names ignoring case by its own rule.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>
#include <set>

#include "formats/file_io.h"
#include "formats/file_io_parts.h"
#include "formats/win32_text.h"
#include "formats/windows_names.h"
// clang-format off
#include <windows.h>
// clang-format on

namespace {

using file_io_parts::lowerAscii;
using file_io_parts::parseTemporary;
using file_io_parts::splitPath;

std::string systemMessage(DWORD code) {
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = text != nullptr ? utf8Of(text) : std::string();
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(code) : message;
}

std::string reason(const char* what, DWORD code = GetLastError()) {
    return std::string(what) + ": " + systemMessage(code);
}

bool isMissing(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

const char* kindOfHandle(HANDLE file) {
    switch (GetFileType(file)) {
        case FILE_TYPE_CHAR: return "a device";
        case FILE_TYPE_PIPE: return "a pipe";
        default: return "not a plain file";
    }
}

// A name the system would open as a device, or write under another name,
// is refused before anything is written.
bool refusedName(const std::string& target, std::string& error) {
    const std::string problem = windowsNameProblem(splitPath(target).base);
    if (problem.empty()) return false;
    error = problem;
    return true;
}

// Whether a name may lead to a device or a pipe: NUL (the one device name
// the writers take, windows_names.h) and the \\.\ names of devices and
// pipes. Every other name is told apart without being opened: a handle of
// ours on a file, however it shares, stops another writer's replacement of
// that file under Wine for as long as it is open, and one without
// FILE_SHARE_DELETE does so on Windows.
bool mayBeDevice(const std::string& path) {
    return path.rfind("\\\\.\\", 0) == 0 || path.rfind("//./", 0) == 0 || lowerAscii(splitPath(path).base) == "nul";
}

// Moves `from` to `to`. A reader holding the target for a moment makes the
// move fail with a sharing error (on Windows a handle without
// FILE_SHARE_DELETE, under Wine any handle); it is tried again every few
// milliseconds for up to two seconds, so that a file read over and over is
// still replaced between two reads.
bool moveWaitingForReaders(const std::wstring& from, const std::wstring& to, DWORD flags, DWORD& code) {
    const ULONGLONG deadline = GetTickCount64() + 2000;
    for (DWORD wait = 1;; wait = std::min<DWORD>(wait * 2, 16)) {
        if (MoveFileExW(from.c_str(), to.c_str(), flags)) return true;
        code = GetLastError();
        const bool held =
            code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
        if (!held || GetTickCount64() >= deadline) return false;
        Sleep(wait);
    }
}

bool writeAll(HANDLE file, const uint8_t* data, std::size_t size) {
    while (size > 0) {
        const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

}  // namespace

// The file system finds a name in any case; the name comes back as its
// folder spells it, so that what the program records and reports is the
// file's own name, as on Linux.
std::string resolveNameIgnoringCase(const std::string& path) {
    if (path.find_first_of("*?") != std::string::npos) return path;
    WIN32_FIND_DATAW entry;
    const HANDLE find = FindFirstFileW(systemPath(path).c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return path;
    FindClose(find);
    // Only a spelling of the same name: a device (nul.spr finds NUL) or a
    // short name's long one keeps the name given.
    const file_io_parts::SplitPath split = splitPath(path);
    const std::string name = utf8Of(entry.cFileName);
    return foldedForWindowsNames(name) == foldedForWindowsNames(split.base) ? split.folder + name : path;
}

FolderListing listFolder(const std::string& folder) {
    FolderListing listing;
    WIN32_FIND_DATAW entry;
    const HANDLE find =
        FindFirstFileW(systemPath((folder.empty() ? std::string(".\\") : folder) + "*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return listing;
    do {
        const std::string name = utf8Of(entry.cFileName);
        listing.names.insert(name);
        std::string& first = listing.byLowerCase[lowerAscii(name)];
        if (first.empty() || name < first) first = name;
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return listing;
}

namespace {

// The volume and the file's index on it, which every name of the file shares.
bool fileIdentity(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    const HANDLE file = CreateFileW(systemPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    return known;
}

}  // namespace

bool isSameFile(const std::string& a, const std::string& b) {
    BY_HANDLE_FILE_INFORMATION x{}, y{};
    return fileIdentity(a, x) && fileIdentity(b, y) && x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
           x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

bool identityOf(const std::string& path, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!fileIdentity(path, info)) return false;
    identity = {info.dwVolumeSerialNumber, (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
    return true;
}

PathKind kindOfPath(const std::string& path) {
    const std::wstring name = systemPath(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return PathKind::Folder;
    if (!mayBeDevice(path)) return attributes == INVALID_FILE_ATTRIBUTES ? PathKind::Missing : PathKind::PlainFile;
    const HANDLE file = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return attributes == INVALID_FILE_ATTRIBUTES ? PathKind::Missing : PathKind::Other;
    const DWORD type = GetFileType(file);
    CloseHandle(file);
    return type == FILE_TYPE_DISK ? PathKind::PlainFile : PathKind::Other;
}

FileReader::~FileReader() {
    if (handle != -1) CloseHandle(reinterpret_cast<HANDLE>(handle));
}

ReadResult openFileReader(const std::string& path, std::size_t maxBytes, FileReader& reader, std::string& error) {
    const std::wstring name = systemPath(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = "not a regular file (a folder)";
        return ReadResult::Failed;
    }
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (isMissing(code)) return ReadResult::Missing;
        error = reason("cannot open", code);
        return ReadResult::Failed;
    }
    // Pipes and devices (CON, NUL, COM1 ...) are refused before any read
    // that could wait on them.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        error = std::string("not a regular file (") + kindOfHandle(file) + ")";
        CloseHandle(file);
        return ReadResult::Failed;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) {
        error = reason("cannot read its size");
        CloseHandle(file);
        return ReadResult::Failed;
    }
    if (static_cast<unsigned long long>(size.QuadPart) > maxBytes) {
        error = "file is " + std::to_string(size.QuadPart) + " bytes, more than the " + std::to_string(maxBytes) +
                " allowed";
        CloseHandle(file);
        return ReadResult::Failed;
    }
    if (reader.handle != -1) CloseHandle(reinterpret_cast<HANDLE>(reader.handle));
    reader.handle = reinterpret_cast<intptr_t>(file);
    reader.size = static_cast<uint64_t>(size.QuadPart);
    return ReadResult::Ok;
}

std::size_t readFilePiece(FileReader& reader, uint8_t* buffer, std::size_t room) {
    DWORD got = 0;
    const DWORD asked = room > (1u << 30) ? (1u << 30) : static_cast<DWORD>(room);
    return ReadFile(reinterpret_cast<HANDLE>(reader.handle), buffer, asked, &got, nullptr) ? got : 0;
}

bool readFileAt(FileReader& reader, uint64_t offset, uint8_t* buffer, std::size_t count) {
    const auto file = reinterpret_cast<HANDLE>(reader.handle);
    LARGE_INTEGER here{}, zero{}, at{};
    at.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(file, zero, &here, FILE_CURRENT) || !SetFilePointerEx(file, at, nullptr, FILE_BEGIN))
        return false;
    std::size_t done = 0;
    while (done < count) {
        const std::size_t got = readFilePiece(reader, buffer + done, count - done);
        if (got == 0) break;
        done += got;
    }
    SetFilePointerEx(file, here, nullptr, FILE_BEGIN);
    return done == count;
}

ReadResult readWholeFile(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& bytes,
                         std::string& error) {
    FileReader reader;
    const ReadResult opened = openFileReader(path, maxBytes, reader, error);
    if (opened != ReadResult::Ok) return opened;
    std::vector<uint8_t> data(static_cast<std::size_t>(reader.size));
    std::size_t done = 0;
    while (done < data.size()) {
        DWORD got = 0;
        const std::size_t left = data.size() - done;
        if (!ReadFile(reinterpret_cast<HANDLE>(reader.handle), data.data() + done,
                      left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left), &got, nullptr)) {
            error = reason("cannot read");
            return ReadResult::Failed;
        }
        if (got == 0) break;  // the file shrank while being read
        done += got;
    }
    data.resize(done);
    bytes = std::move(data);
    return ReadResult::Ok;
}

namespace {

bool processAlive(DWORD pid) {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}

std::string sixLetters() {
    static std::mutex guard;
    static std::mt19937 random(static_cast<unsigned>(GetTickCount()) ^ GetCurrentProcessId());
    const std::lock_guard<std::mutex> lock(guard);
    std::string letters(6, 'a');
    for (char& c : letters) c = static_cast<char>('a' + random() % 26);
    return letters;
}

}  // namespace

int removeStaleTemporaries(const std::string& folder) {
    WIN32_FIND_DATAW entry;
    const HANDLE find =
        FindFirstFileW(systemPath((folder.empty() ? std::string(".\\") : folder) + ".*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return 0;
    // Only temporaries left alone for a minute are taken as abandoned.
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    const uint64_t abandonedBefore = ticks(now) - 60ull * 10000000ull;
    int removed = 0;
    do {
        const std::string name = utf8Of(entry.cFileName);
        unsigned long pid = 0;
        if (!parseTemporary(name.c_str(), pid) || processAlive(static_cast<DWORD>(pid))) continue;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || ticks(entry.ftLastWriteTime) >= abandonedBefore)
            continue;
        if (DeleteFileW(systemPath(folder + name).c_str())) ++removed;
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return removed;
}

namespace {

// The folders this process has swept, by full lower-case path.
struct SweptFolders {
    std::mutex guard;
    std::set<std::wstring> folders;
};
SweptFolders swept;

}  // namespace

void removeStaleTemporariesOnce(const std::string& folder) {
    const std::lock_guard<std::mutex> lock(swept.guard);
    wchar_t full[MAX_PATH * 4] = {};
    if (GetFullPathNameW(systemPath(folder.empty() ? std::string(".") : folder).c_str(), MAX_PATH * 4, full, nullptr) ==
        0)
        return;
    CharLowerW(full);
    if (!swept.folders.insert(full).second) return;
    removeStaleTemporaries(folder);
}

void forgetSweptFolders() {
    const std::lock_guard<std::mutex> lock(swept.guard);
    swept.folders = {};
}

bool replaceFile(const std::string& path, const uint8_t* data, std::size_t size, std::string& error) {
    return replaceResolvedFile(resolveNameIgnoringCase(path), data, size, error);
}

namespace {

enum class Landing { Replace, NeverReplace };

bool writeBeside(const std::string& target, const uint8_t* data, std::size_t size, Landing landing, bool& existed,
                 std::string& error, bool sweep) {
    if (sweep) removeStaleTemporariesOnce(splitPath(target).folder);
    std::string temporary;
    if (!writeTemporaryBeside(target, data, size, TemporaryFlush::Flush, temporary, error)) return false;
    if (landing == Landing::Replace) return renameOver(temporary, target, error);
    return landWithoutReplacing(temporary, target, existed, error);
}

}  // namespace

bool writeTemporaryBeside(const std::string& target, const uint8_t* data, std::size_t size, TemporaryFlush flush,
                          std::string& temporary, std::string& error) {
    temporary.clear();
    if (refusedName(target, error)) return false;
    // A name of its own, created exclusively: never an existing file,
    // never another writer's temporary.
    const std::string prefix = temporaryPrefixFor(target) + std::to_string(GetCurrentProcessId()) + "-";
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = prefix + sixLetters();
        file = CreateFileW(systemPath(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        error = code == ERROR_PATH_NOT_FOUND || code == ERROR_DIRECTORY
                    ? file_io_parts::missingFolderReason(target, code == ERROR_DIRECTORY)
                    : reason("cannot create a temporary file", code);
        temporary.clear();
        return false;
    }
    const bool written = writeAll(file, data, size);
    const DWORD writeCode = GetLastError();
    const bool flushed = written && (flush == TemporaryFlush::None || FlushFileBuffers(file));
    const DWORD flushCode = GetLastError();
    CloseHandle(file);
    if (!written || !flushed) {
        error = reason("cannot write", written ? flushCode : writeCode);
        DeleteFileW(systemPath(temporary).c_str());
        temporary.clear();
        return false;
    }
    return true;
}

bool landKeepingOld(const std::string& temporary, const std::string& target, std::string& kept, std::string& error) {
    kept.clear();
    const std::wstring to = systemPath(target);
    if (GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES) {
        // The old file moves aside under a name of its own first.
        const std::string aside =
            temporaryPrefixFor(target) + std::to_string(GetCurrentProcessId()) + "-" + sixLetters();
        DWORD code = 0;
        if (!moveWaitingForReaders(to, systemPath(aside), MOVEFILE_WRITE_THROUGH, code)) {
            error = reason("cannot move the old file aside", code);
            DeleteFileW(systemPath(temporary).c_str());
            return false;
        }
        kept = aside;
    }
    if (MoveFileExW(systemPath(temporary).c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
    error = reason("cannot replace the file");
    if (!kept.empty()) MoveFileExW(systemPath(kept).c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH);
    kept.clear();
    DeleteFileW(systemPath(temporary).c_str());
    return false;
}

bool removeFile(const std::string& path) { return DeleteFileW(systemPath(path).c_str()) || isMissing(GetLastError()); }

void flushFolders(const std::vector<std::string>&) {
    // Each move of a batch is made with MOVEFILE_WRITE_THROUGH, which
    // returns only once the move is on the disk.
}

bool isReadOnlyFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(systemPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
           (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool replaceResolvedFile(const std::string& target, const uint8_t* data, std::size_t size, std::string& error) {
    if (refusedName(target, error)) return false;
    const std::wstring name = systemPath(target);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = "cannot replace a folder with a file";
        return false;
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        error = kReadOnlyReason;
        return false;
    }
    // A device or pipe that the name opens (NUL, \\.\pipe\NAME) is written
    // into as it stands, as copy does: no temporary, no rename.
    const HANDLE existing = mayBeDevice(target)
                                ? CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                                : INVALID_HANDLE_VALUE;
    if (existing != INVALID_HANDLE_VALUE) {
        const DWORD type = GetFileType(existing);
        if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
            bool ok = writeAll(existing, data, size);
            if (!ok) error = reason("cannot write");
            CloseHandle(existing);
            return ok;
        }
        CloseHandle(existing);
    }
    bool existed = false;
    return writeBeside(target, data, size, Landing::Replace, existed, error, true);
}

bool createNewFile(const std::string& target, const uint8_t* data, std::size_t size, bool& existed, std::string& error,
                   FolderSweep sweep) {
    existed = false;
    if (refusedName(target, error)) return false;
    return writeBeside(target, data, size, Landing::NeverReplace, existed, error, sweep == FolderSweep::Once);
}

bool landWithoutReplacing(const std::string& temporary, const std::string& target, bool& existed, std::string& error) {
    existed = false;
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is
    // taken, in the same step.
    if (MoveFileExW(systemPath(temporary).c_str(), systemPath(target).c_str(), MOVEFILE_WRITE_THROUGH)) return true;
    const DWORD code = GetLastError();
    DeleteFileW(systemPath(temporary).c_str());
    existed = code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS;
    error = existed ? std::string("exists") : reason("cannot create the file", code);
    return false;
}

bool renameOver(const std::string& temporary, const std::string& target, std::string& error) {
    DWORD code = 0;
    if (moveWaitingForReaders(systemPath(temporary), systemPath(target),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, code))
        return true;
    error = reason("cannot replace the file", code);
    DeleteFileW(systemPath(temporary).c_str());
    return false;
}

std::string workingFolder() {
    wchar_t path[MAX_PATH * 4] = {};
    const DWORD length = GetCurrentDirectoryW(MAX_PATH * 4, path);
    return length > 0 && length < MAX_PATH * 4 ? utf8Of(path) : std::string(".");
}

// A folder is not renamed into place here: MoveFileEx of a folder is not
// known to be one step on every file system Windows writes, so each file
// of a batch lands on its own and the functions below are never reached.
bool makeFolderAside(const std::string&, std::string& aside, std::string&) {
    aside.clear();
    return false;
}

bool writeNewFileAside(const std::string&, const uint8_t*, std::size_t, std::string& error) {
    error = "no folder aside on this system";
    return false;
}

bool landFolder(const std::string&, const std::string&, bool& existed, std::string& error) {
    existed = false;
    error = "no folder aside on this system";
    return false;
}

void removeFolderAside(const std::string&) {}
