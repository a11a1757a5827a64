#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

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

TEST(ReadWholeFile, MissingFailedAndOk) {
    ScratchFolder folder;
    writeBytes("x", {1, 2, 3});
    Bytes bytes;
    std::string error;
    EXPECT_EQ(readWholeFile("nothing", 100, bytes, error), ReadResult::Missing);
    EXPECT_EQ(readWholeFile("x", 100, bytes, error), ReadResult::Ok);
    EXPECT_EQ(bytes, (Bytes{1, 2, 3}));
    EXPECT_EQ(readWholeFile("x", 2, bytes, error), ReadResult::Failed);
    EXPECT_NE(error.find("more than the 2 allowed"), std::string::npos) << error;
    EXPECT_EQ(readWholeFile(".", 100, bytes, error), ReadResult::Failed);
}

TEST(ReplaceFile, ReplacesTheFileThatMatchesIgnoringCase) {
    ScratchFolder folder;
    writeBytes("3.spr", {1});
    std::string error;
    ASSERT_TRUE(replaceFile("3.SPR", Bytes{7, 8}.data(), 2, error)) << error;
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"3.spr"}));
    EXPECT_EQ(readBytes("3.spr"), (Bytes{7, 8}));
}

TEST(ReplaceFile, ReusesATemporaryLeftByAnInterruptedSave) {
    ScratchFolder folder;
    writeBytes("5.SPR", {1});
    writeBytes(temporaryNameFor("5.SPR"), Bytes(1000, 9));
    std::string error;
    ASSERT_TRUE(replaceFile("5.SPR", Bytes{4}.data(), 1, error)) << error;
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"5.SPR"}));
    EXPECT_EQ(readBytes("5.SPR"), (Bytes{4}));
}

// A write that fails part-way (here: the file size limit, which stops root
// too) keeps the old file whole and leaves no temporary behind.
TEST(ReplaceFile, AFailedWriteKeepsTheOldFile) {
    ScratchFolder folder;
    const Bytes old(50, 3);
    writeBytes("1.SPR", old);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool ok = replaceFile("1.SPR", Bytes(5000, 1).data(), 5000, error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(readBytes("1.SPR"), old);
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"1.SPR"}));
}

TEST(ReplaceFile, ATargetThatCannotBeReplacedStaysAndNoTemporaryRemains) {
    ScratchFolder folder;
    ASSERT_EQ(system("mkdir 2.SPR && touch 2.SPR/keep"), 0);
    std::string error;
    EXPECT_FALSE(replaceFile("2.SPR", Bytes{1}.data(), 1, error));
    EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"2.SPR"}));
    EXPECT_TRUE(fileExists("2.SPR/keep"));
}

}  // namespace
