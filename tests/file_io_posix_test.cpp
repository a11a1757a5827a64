// The file functions' guarantees where they rest on POSIX: names matched
// ignoring case by the program, links, FIFOs and devices, other processes,
// the file size limit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "formats/file_io.h"
#include "scratch_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(FileNames, FoundIgnoringAsciiCase) {
    ScratchFolder folder;
    writeBytes("0.pcx", {1});
    writeBytes("Menu.Spr", {2});
    EXPECT_EQ(resolveNameIgnoringCase("0.pcx"), "0.pcx");
    EXPECT_EQ(resolveNameIgnoringCase("0.PCX"), "0.pcx");
    EXPECT_EQ(resolveNameIgnoringCase("menu.spr"), "Menu.Spr");
    EXPECT_EQ(resolveNameIgnoringCase("1.PCX"), "1.PCX") << "a missing file keeps its name";
    EXPECT_EQ(resolveNameIgnoringCase("./0.PCX"), "./0.pcx");
}

TEST(FileNames, AnExactNameWinsOverOthersThatMatchIgnoringCase) {
    ScratchFolder folder;
    writeBytes("a.spr", {1});
    writeBytes("A.SPR", {2});
    EXPECT_EQ(resolveNameIgnoringCase("A.SPR"), "A.SPR");
    EXPECT_EQ(resolveNameIgnoringCase("a.spr"), "a.spr");
    EXPECT_EQ(resolveNameIgnoringCase("A.spr"), "A.SPR") << "the first in byte order";
}

TEST(ReplaceFile, ReplacesTheFileThatMatchesIgnoringCase) {
    ScratchFolder folder;
    writeBytes("3.spr", {1});
    std::string error;
    ASSERT_TRUE(replaceFile("3.SPR", Bytes{7, 8}.data(), 2, error)) << error;
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"3.spr"}));
    EXPECT_EQ(readBytes("3.spr"), (Bytes{7, 8}));
}

// A process id that no process has: a child that has already ended.
pid_t endedProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

TEST(ReplaceFile, TemporariesOfEndedWritersAreRemovedAndOthersKept) {
    ScratchFolder folder;
    writeBytes("5.SPR", {1});
    const std::string stale = ".5.SPR.saving-" + std::to_string(endedProcess()) + "-abcdef";
    const std::string running = ".5.SPR.saving-" + std::to_string(getpid()) + "-abcdef";
    const std::string fresh = ".5.SPR.saving-" + std::to_string(endedProcess()) + "-ghijkl";
    for (const std::string& name :
         {stale, running, fresh, std::string(".5.SPR.saving"), std::string("notes.saving-1-x")})
        writeBytes(name, Bytes(1000, 9));
    // Left an hour ago by their writers; `fresh` was written just now.
    const timeval anHourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    for (const std::string& name : {stale, running}) ASSERT_EQ(utimes(name.c_str(), anHourAgo), 0);
    EXPECT_EQ(removeStaleTemporaries(""), 1);
    std::string error;
    ASSERT_TRUE(replaceFile("5.SPR", Bytes{4}.data(), 1, error)) << error;
    std::vector<std::string> kept = {".5.SPR.saving", running, fresh, "5.SPR", "notes.saving-1-x"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(folderEntries(), kept);
    EXPECT_EQ(readBytes("5.SPR"), (Bytes{4}));
}

// A batch's folder made on the side, left by a writer that was killed,
// goes with its files; one whose writer runs, or that is fresh, stays, and
// a link named like one is taken away without being followed.
TEST(ReplaceFile, FoldersAsideOfEndedWritersAreRemovedWithTheirFiles) {
    ScratchFolder folder;
    const std::string stale = ".cells.saving-" + std::to_string(endedProcess()) + "-abcdef";
    const std::string running = ".cells.saving-" + std::to_string(getpid()) + "-abcdef";
    const std::string fresh = ".cells.saving-" + std::to_string(endedProcess()) + "-ghijkl";
    const std::string planted = ".art.saving-" + std::to_string(endedProcess()) + "-abcdef";
    ASSERT_EQ(mkdir("art", 0777), 0);
    writeBytes("art/precious.png", {'k', 'e', 'e', 'p'});
    ASSERT_EQ(symlink("art", planted.c_str()), 0);
    for (const std::string& name : {stale, running, fresh}) {
        ASSERT_EQ(mkdir(name.c_str(), 0777), 0);
        for (const char* file : {"/0.SPR", "/1.SPR"}) writeBytes(name + file, Bytes(100, 7));
    }
    const timeval anHourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    for (const std::string& name : {stale, running}) ASSERT_EQ(utimes(name.c_str(), anHourAgo), 0);
    ASSERT_EQ(lutimes(planted.c_str(), anHourAgo), 0);
    EXPECT_EQ(removeStaleTemporaries(""), 2);
    std::vector<std::string> kept = {"art", running, fresh};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(folderEntries(), kept);
    EXPECT_EQ(readBytes("art/precious.png"), (Bytes{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(readBytes(running + "/1.SPR"), Bytes(100, 7));
}

// Links planted where a temporary might go are never written through.
TEST(ReplaceFile, APlantedLinkIsNotFollowed) {
    ScratchFolder folder;
    writeBytes("precious.txt", {'k', 'e', 'e', 'p'});
    ASSERT_EQ(symlink("precious.txt", ".t.SPR.saving"), 0);
    for (int i = 0; i < 100; ++i)
        symlink("precious.txt",
                (".t.SPR.saving-" + std::to_string(getpid()) + "-" + std::to_string(100000 + i)).c_str());
    std::string error;
    ASSERT_TRUE(replaceFile("t.SPR", Bytes{7, 7}.data(), 2, error)) << error;
    EXPECT_EQ(readBytes("precious.txt"), (Bytes{'k', 'e', 'e', 'p'}));
    struct stat st {};
    ASSERT_EQ(lstat("t.SPR", &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(readBytes("t.SPR"), (Bytes{7, 7}));
}

// Two writers and a reader on one file at once: every read is one whole
// file, and no save fails because the other one ran.
TEST(ReplaceFile, WritersAtOnceNeverTearTheFile) {
    ScratchFolder folder;
    const Bytes a(3000, 0xAA), b(5000, 0xBB);
    writeBytes("7.SPR", a);
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = fork();
        if (writers[w] == 0) {
            const Bytes& mine = w == 0 ? a : b;
            std::string error;
            for (int i = 0; i < 300; ++i)
                if (!replaceFile("7.SPR", mine.data(), mine.size(), error)) _exit(1);
            _exit(0);
        }
    }
    int torn = 0, reads = 0, ended = 0;
    int status[2] = {-1, -1};
    while (ended < 2) {
        Bytes bytes;
        std::string error;
        if (readWholeFile("7.SPR", 10000, bytes, error) != ReadResult::Ok || (bytes != a && bytes != b)) ++torn;
        ++reads;
        for (int w = 0; w < 2; ++w) {
            int st = 0;
            if (status[w] == -1 && waitpid(writers[w], &st, WNOHANG) == writers[w]) status[w] = st, ++ended;
        }
    }
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    for (int w = 0; w < 2; ++w) EXPECT_EQ(WEXITSTATUS(status[w]), 0) << "a save failed";
}

TEST(ReadWholeFile, SpecialFilesAreRefusedWithoutWaiting) {
    ScratchFolder folder;
    ASSERT_EQ(mkfifo("0.pcx", 0600), 0);
    Bytes bytes;
    std::string error;
    EXPECT_EQ(readWholeFile("0.pcx", 100, bytes, error), ReadResult::Failed);
    EXPECT_EQ(error, "not a regular file (a FIFO)");
    EXPECT_EQ(readWholeFile("/dev/zero", 100, bytes, error), ReadResult::Failed);
    EXPECT_EQ(error, "not a regular file (a device)");
}

// A write that fails part-way (here: the file size limit, which stops root
// too) keeps the old file whole and leaves no temporary behind.
TEST(ReplaceFile, AFailedWriteKeepsTheOldFile) {
    ScratchFolder folder;
    const Bytes old(50, 3);
    writeBytes("1.SPR", old);
    std::string error;
    EXPECT_FALSE(whileFilesAreLimitedTo(100, [&] { return replaceFile("1.SPR", Bytes(5000, 1).data(), 5000, error); }));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(readBytes("1.SPR"), old);
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"1.SPR"}));
}

// A device or FIFO at the target is written into and stays what it is; a
// FIFO nobody reads is refused at once.
TEST(ReplaceFile, DevicesAndFifosAreWrittenThroughNeverReplaced) {
    ScratchFolder folder;
    ASSERT_EQ(symlink("/dev/null", "null"), 0);
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    std::string error;
    EXPECT_TRUE(replaceFile("null", Bytes{1, 2}.data(), 2, error)) << error;
    EXPECT_FALSE(replaceFile("pipe", Bytes{1, 2}.data(), 2, error)) << "nobody reads it";
    EXPECT_EQ(error, "a FIFO that nobody reads");

    const int reader = open("pipe", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(replaceFile("pipe", Bytes{7, 8, 9}.data(), 3, error)) << error;
    uint8_t got[8] = {};
    EXPECT_EQ(read(reader, got, sizeof got), 3);
    EXPECT_EQ(got[2], 9);
    close(reader);

    struct stat st {};
    ASSERT_EQ(lstat("null", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat("null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    ASSERT_EQ(lstat("pipe", &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"null", "pipe"})) << "no temporary left";
}

}  // namespace
