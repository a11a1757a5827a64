// The file functions' guarantees on Windows: names matched by the file
// system's own rule, devices, the temporaries of ended writers, writers
// at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "formats/file_io.h"
#include "formats/staged_files.h"
#include "formats/win32_text.h"
#include "scratch_folder.h"
// clang-format off
#include <windows.h>
// clang-format on

namespace {

using Bytes = std::vector<uint8_t>;

TEST(FileNames, TheFileSystemMatchesIgnoringCase) {
    ScratchFolder folder;
    writeBytes("0.pcx", {1});
    Bytes bytes;
    std::string error;
    ASSERT_EQ(readWholeFile(resolveNameIgnoringCase("0.PCX"), 10, bytes, error), ReadResult::Ok) << error;
    EXPECT_EQ(bytes, Bytes{1});
    writeBytes("3.spr", {1});
    ASSERT_TRUE(replaceFile("3.SPR", Bytes{7, 8}.data(), 2, error)) << error;
    EXPECT_EQ(folderEntries().size(), 2u) << "one 3.spr, whatever its case";
    EXPECT_EQ(readBytes("3.spr"), (Bytes{7, 8}));
}

// A name found in another case comes back as its folder spells it, as on
// Linux; a name that finds a device or another file's long name, or
// nothing, comes back as given.
TEST(FileNames, ResolvedNamesAreSpeltAsTheFolderSpellsThem) {
    ScratchFolder folder;
    writeBytes("0.pcx", {1});
    ASSERT_TRUE(CreateDirectoryW(L"Sub", nullptr));
    writeBytes("Sub/Héro.spr", {2});
    const struct {
        const char* given;
        const char* resolved;
    } cases[] = {{"0.PCX", "0.pcx"}, {"0.pcx", "0.pcx"},     {"sub/HÉRO.SPR", "sub/Héro.spr"},
                 {"SUB", "Sub"},     {"nul.spr", "nul.spr"}, {"missing.spr", "missing.spr"},
                 {"0.p?x", "0.p?x"}};
    for (const auto& c : cases) EXPECT_EQ(resolveNameIgnoringCase(c.given), c.resolved) << c.given;
}

// Past MAX_PATH a name goes to the system full, with \\?\ before it (which
// takes names of up to 32767 characters) and none of the clean-up the
// system does to other names left undone.
TEST(FileNames, LongNamesGoFullWithThePrefix) {
    ScratchFolder folder;
    EXPECT_EQ(systemPath("sub/../0.SPR"), L"sub/../0.SPR") << "short names as given";
    std::string longName;
    while (wideOf(longName).size() < 300) longName += "긴 이름 abcdefghij/";
    ASSERT_TRUE(CreateDirectoryW(L"sub", nullptr));
    const std::wstring made = systemPath("sub/../" + longName + "x.spr");
    wchar_t here[MAX_PATH * 4] = {};
    GetCurrentDirectoryW(MAX_PATH * 4, here);
    std::wstring expected = std::wstring(L"\\\\?\\") + here + L"\\" + wideOf(longName) + L"x.spr";
    std::replace(expected.begin(), expected.end(), L'/', L'\\');
    EXPECT_EQ(made, expected);
    EXPECT_EQ(systemPath("\\\\server\\share\\" + longName).rfind(L"\\\\?\\UNC\\server\\share\\", 0), 0u);
    // And such a name is written and read.
    std::string path;
    for (std::size_t at = 0; (at = longName.find('/', at)) != std::string::npos; ++at) {
        path = longName.substr(0, at);
        ASSERT_TRUE(CreateDirectoryW(systemPath(path).c_str(), nullptr)) << path;
    }
    std::string error;
    ASSERT_TRUE(replaceFile(longName + "x.spr", Bytes{1, 2, 3}.data(), 3, error)) << error;
    Bytes bytes;
    ASSERT_EQ(readWholeFile(longName + "x.spr", 10, bytes, error), ReadResult::Ok) << error;
    EXPECT_EQ(bytes, (Bytes{1, 2, 3}));
}

// NUL and CON open devices: never read, written through as copy does.
TEST(ReadsOnWindows, DevicesAreRefusedAndWrittenThrough) {
    ScratchFolder folder;
    Bytes bytes;
    std::string error;
    EXPECT_EQ(readWholeFile("NUL", 100, bytes, error), ReadResult::Failed);
    EXPECT_EQ(error, "not a regular file (a device)");
    EXPECT_TRUE(replaceFile("NUL", Bytes{1, 2}.data(), 2, error)) << error;
    EXPECT_TRUE(folderEntries().empty()) << "no file and no temporary left";
}

// Every writer refuses, before it writes anything, a name the system would
// open as a device (the bytes went to COM1, exit 0) or shorten into
// another name (hero.spr. became hero.spr).
TEST(SavesOnWindows, NamesWindowsWouldMisreadAreRefusedByEveryWriter) {
    ScratchFolder folder;
    const Bytes bytes = {1, 2, 3};
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {{"com1.spr", "is a device name on Windows"},
                 {"AUX", "is a device name on Windows"},
                 {"nul.SPR", "is a device name on Windows"},
                 {"hero.spr.", "ends in a dot or a space, which Windows drops"},
                 {"hero.spr ", "ends in a dot or a space, which Windows drops"}};
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(replaceFile(c.name, bytes.data(), bytes.size(), error)) << c.name;
        EXPECT_EQ(error, c.reason) << c.name;
        bool existed = false;
        error.clear();
        EXPECT_FALSE(createNewFile(c.name, bytes.data(), bytes.size(), existed, error)) << c.name;
        EXPECT_EQ(error, c.reason) << c.name;
        StagedFiles batch;
        StagedFailure failure;
        EXPECT_FALSE(batch.stage(0, c.name, bytes.data(), bytes.size(), StagedLanding::New, failure)) << c.name;
        EXPECT_EQ(failure.reason, c.reason) << c.name;
    }
    EXPECT_TRUE(folderEntries().empty()) << "no file and no temporary";
}

// A file the user made read-only stays as it is, attribute and bytes:
// Windows itself refuses to move a file over it.
TEST(SavesOnWindows, ReadOnlyFilesAreLeftAsTheyAre) {
    ScratchFolder folder;
    writeBytes("9.SPR", {4, 5});
    ASSERT_TRUE(SetFileAttributesW(L"9.SPR", FILE_ATTRIBUTE_READONLY));
    const Bytes bytes = {1, 2, 3};
    std::string error;
    EXPECT_FALSE(replaceFile("9.spr", bytes.data(), bytes.size(), error));
    EXPECT_EQ(error, kReadOnlyReason);
    StagedFiles batch;
    StagedFailure failure;
    EXPECT_FALSE(batch.stage(0, "9.SPR", bytes.data(), bytes.size(), StagedLanding::Replace, failure));
    EXPECT_EQ(failure.reason, kReadOnlyReason);
    EXPECT_EQ(readBytes("9.SPR"), (Bytes{4, 5}));
    EXPECT_EQ(GetFileAttributesW(L"9.SPR") & FILE_ATTRIBUTE_READONLY, DWORD{FILE_ATTRIBUTE_READONLY});
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"9.SPR"});
    SetFileAttributesW(L"9.SPR", FILE_ATTRIBUTE_NORMAL);
}

// The id of a process that has ended.
DWORD endedProcess() {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    wchar_t command[] = L"cmd.exe /c exit 0";
    if (!CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &process))
        return 0;
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return process.dwProcessId;
}

void touchAnHourAgo(const std::string& name) {
    const HANDLE file =
        CreateFileA(name.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER t{{now.dwLowDateTime, now.dwHighDateTime}};
    t.QuadPart -= 3600ull * 10000000ull;
    const FILETIME before{t.LowPart, t.HighPart};
    SetFileTime(file, nullptr, nullptr, &before);
    CloseHandle(file);
}

TEST(SavesOnWindows, TemporariesOfEndedWritersAreRemovedAndOthersKept) {
    ScratchFolder folder;
    const DWORD ended = endedProcess();
    ASSERT_NE(ended, 0u);
    const std::string stale = ".5.SPR.saving-" + std::to_string(ended) + "-abcdef";
    const std::string running = ".5.SPR.saving-" + std::to_string(GetCurrentProcessId()) + "-abcdef";
    const std::string fresh = ".5.SPR.saving-" + std::to_string(ended) + "-ghijkl";
    for (const std::string& name : {stale, running, fresh}) writeBytes(name, Bytes(1000, 9));
    for (const std::string& name : {stale, running}) touchAnHourAgo(name);
    EXPECT_EQ(removeStaleTemporaries(""), 1);
    std::vector<std::string> kept = {running, fresh};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(folderEntries(), kept);
}

// Two writers and a reader at once: every read is one whole file, and no
// save fails because the other one ran or the reader held the file for a
// moment.
TEST(SavesOnWindows, WritersAtOnceNeverTearTheFile) {
    ScratchFolder folder;
    const Bytes a(3000, 0xAA), b(5000, 0xBB);
    writeBytes("7.SPR", a);
    std::atomic<int> failed{0}, running{2};
    const auto writer = [&](const Bytes& mine) {
        std::string error;
        for (int i = 0; i < 200; ++i)
            if (!replaceFile("7.SPR", mine.data(), mine.size(), error)) {
                ADD_FAILURE() << error;
                ++failed;
            }
        --running;
    };
    std::thread first(writer, std::cref(a)), second(writer, std::cref(b));
    int torn = 0, reads = 0;
    while (running > 0) {
        Bytes bytes;
        std::string error;
        if (readWholeFile("7.SPR", 10000, bytes, error) != ReadResult::Ok || (bytes != a && bytes != b)) ++torn;
        ++reads;
        Sleep(1);
    }
    first.join(), second.join();
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_EQ(failed, 0);
}

}  // namespace
