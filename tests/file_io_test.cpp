/*
 * Checks how whole files are read, replaced and created, and which error text a refusal gives.
 * Each test makes a ScratchFolder first and then works with relative names inside it. The tests
 * that save also list that folder, so a temporary left behind by a finished or failed save shows
 * up as an extra entry.
 */
#include "formats/file_io.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "scratch_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(ReadWholeFile, MissingFailedAndOk) {
    ScratchFolder folder;
    writeBytes("x", {1, 2, 3});
    Bytes bytes;
    std::string error;
    EXPECT_EQ(readWholeFile("nothing", 100, bytes, error), ReadResult::Missing);
    EXPECT_EQ(readWholeFile("x", 100, bytes, error), ReadResult::Ok);
    EXPECT_EQ(bytes, (Bytes{1, 2, 3}));
    // Three bytes against a limit of 2: the read fails instead of returning the first two.
    EXPECT_EQ(readWholeFile("x", 2, bytes, error), ReadResult::Failed);
    EXPECT_NE(error.find("more than the 2 allowed"), std::string::npos) << error;
    // A folder exists but cannot be read as a file, so the result is Failed and not Missing.
    EXPECT_EQ(readWholeFile(".", 100, bytes, error), ReadResult::Failed);
}

TEST(ReplaceFile, ATargetThatCannotBeReplacedStaysAndNoTemporaryRemains) {
    ScratchFolder folder;
    std::filesystem::create_directory("2.SPR");
    // With a file inside, the folder is not empty, so a save that cleared it away would lose this
    // entry.
    writeBytes("2.SPR/keep", {});
    std::string error;
    EXPECT_FALSE(replaceFile("2.SPR", Bytes{1}.data(), 1, error));
    EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"2.SPR"}));
    EXPECT_TRUE(fileExists("2.SPR/keep"));
}

// A file in a folder that is not there is refused with the folder's
// name, not with the temporary it could not make.
TEST(ReplaceFile, AMissingFolderIsNamed) {
    ScratchFolder folder;
    writeBytes("plain", {1});
    struct Case {
        const char* target;
        const char* reason;
    };
    // The reason names the whole folder part of the target, gone/deeper and not just gone, the
    // first part that is absent.
    const Case cases[] = {
        {"gone/0.SPR", "no folder gone to write it in"},
        {"gone/deeper/0.SPR", "no folder gone/deeper to write it in"},
#ifndef _WIN32
        {"plain/0.SPR", "a part of plain is not a folder"},
#endif
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(replaceFile(c.target, Bytes{1}.data(), 1, error));
        EXPECT_EQ(error, c.reason);
    }
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"plain"}));
}

TEST(CreateNewFile, NeverReplacesAFileThatIsThere) {
    ScratchFolder folder;
    writeBytes("4.SPR", {5});
    std::string error;
    bool existed = false;
    EXPECT_FALSE(createNewFile("4.SPR", Bytes{1}.data(), 1, existed, error));
    EXPECT_TRUE(existed);
    EXPECT_EQ(readBytes("4.SPR"), (Bytes{5}));
    // existed is still true from the refused call, so this one has to set it back to false itself.
    EXPECT_TRUE(createNewFile("5.SPR", Bytes{6, 7}.data(), 2, existed, error)) << error;
    EXPECT_FALSE(existed);
    EXPECT_EQ(readBytes("5.SPR"), (Bytes{6, 7}));
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"4.SPR", "5.SPR"})) << "no temporary left";
}

// Names up to the file system's limit are written, in one byte or several
// a character; the temporary shortens its copy of the name.
TEST(ReplaceFile, NamesAsLongAsTheFileSystemTakes) {
    ScratchFolder folder;
    std::string korean;
    for (int i = 0; i < 84; ++i) korean += "\xEA\xB0\x80";  // 가, 252 bytes
    // The second name is 84 * 3 + 2 = 254 bytes but only 86 characters, so a limit counted in
    // characters would misjudge it.
    for (const std::string& name : {std::string(255, 'a'), korean + ".s"}) {
        std::string error;
        ASSERT_TRUE(replaceFile(name, Bytes{3}.data(), 1, error)) << name.size() << " bytes: " << error;
        EXPECT_EQ(readBytes(name), (Bytes{3}));
        EXPECT_TRUE(isTemporaryName(temporaryPrefixFor(name) + "1-abcdef"));
        // The number, dash and six letters add 14 bytes, which the prefix must leave free however
        // long the name is.
        EXPECT_LE((temporaryPrefixFor(name) + "4194304-abcdef").size(), kMaxNameBytes);
    }
    EXPECT_EQ(folderEntries().size(), 2u);
}

}  // namespace
