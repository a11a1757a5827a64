// A batch's files land all or none.
#include "formats/staged_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "formats/file_io.h"
#include "scratch_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Stages replacements, one new name and one removal, then breaks a single file, so the rollback
// has to undo different kinds of landing and not just one.
TEST(StagedFiles, ALandingThatFailsPutsBackEveryFileBeforeIt) {
    ScratchFolder scratch;
    for (const char* name : {"a.SPR", "b.SPR", "c.SPR", "gone.json"}) writeBytes(name, {'o', 'l', 'd'});
    // Taken before anything is staged, so the later comparison catches a leftover new.SPR as well
    // as a leftover temporary.
    const std::vector<std::string> before = folderEntries();
    {
        StagedFiles batch;
        StagedFailure failure;
        const Bytes fresh = {'n', 'e', 'w'};
        ASSERT_TRUE(batch.stage(0, "a.SPR", fresh.data(), fresh.size(), StagedLanding::Replace, failure));
        ASSERT_TRUE(batch.stage(1, "new.SPR", fresh.data(), fresh.size(), StagedLanding::New, failure));
        ASSERT_TRUE(batch.stage(2, "b.SPR", fresh.data(), fresh.size(), StagedLanding::Replace, failure));
        ASSERT_TRUE(batch.stage(3, "c.SPR", fresh.data(), fresh.size(), StagedLanding::Replace, failure));
        ASSERT_TRUE(batch.stageRemoval(4, "gone.json", failure));
        // b's temporary disappears before the batch lands.
        for (const std::string& name : folderEntries()) {
            // rfind with position 0 can match only at the start, which makes this a prefix test;
            // whatever follows the dash is left open.
            if (name.rfind(".b.SPR.saving-", 0) == 0) {
                ASSERT_TRUE(removeFile(name));
            }
        }
        EXPECT_FALSE(batch.commit(failure));
        EXPECT_EQ(failure.target, "b.SPR");
    }
    // Checked after the inner scope has destroyed the batch, so it covers what commit undoes
    // together with what the destructor cleans up.
    EXPECT_EQ(folderEntries(), before) << "no new file, no temporary left";
    // Matching names alone would not show a file that kept its name but still held the new bytes,
    // so the contents are compared too.
    for (const char* name : {"a.SPR", "b.SPR", "c.SPR", "gone.json"})
        EXPECT_EQ(readBytes(name), (Bytes{'o', 'l', 'd'})) << name;
}

TEST(StagedFiles, AFileRemovedWithTheBatchGoesOnlyWhenItLands) {
    ScratchFolder scratch;
    for (const char* name : {"gone.json", "kept.json", "locked.json"}) writeBytes(name, {'o', 'l', 'd'});
    // Replaces all permission bits with owner read, which leaves the file without write
    // permission.
    std::filesystem::permissions("locked.json", std::filesystem::perms::owner_read);
    StagedFiles batch;
    StagedFailure failure;
    const Bytes fresh = {'n', 'e', 'w'};
    ASSERT_TRUE(batch.stage(0, "new.json", fresh.data(), fresh.size(), StagedLanding::New, failure));
    ASSERT_TRUE(batch.stageRemoval(1, "gone.json", failure));
    ASSERT_TRUE(batch.stageRemoval(2, "never.json", failure)) << "nothing there: nothing to do";
    // A read-only file is refused at staging, before anything has landed. The refusal does not
    // spoil the batch: the commit below still succeeds with the entries staged earlier.
    EXPECT_FALSE(batch.stageRemoval(3, "locked.json", failure));
    EXPECT_EQ(failure.reason, kReadOnlyReason);
    EXPECT_EQ(readBytes("gone.json"), (Bytes{'o', 'l', 'd'})) << "staged, not yet removed";
    ASSERT_TRUE(batch.commit(failure)) << failure.reason;
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"kept.json", "locked.json", "new.json"}))
        << "no temporary left";
    // Gives owner access back while scratch, declared first and so destroyed last, still exists.
    std::filesystem::permissions("locked.json", std::filesystem::perms::owner_all);
}

TEST(StagedFiles, SideFilesStayWhenTheyHoldTheSameBytesAndStopTheBatchOtherwise) {
    ScratchFolder scratch;
    writeBytes("same.png", {1, 2, 3});
    writeBytes("other.png", {9});
    const Bytes bytes = {1, 2, 3};
    StagedFailure failure;
    {
        StagedFiles batch;
        ASSERT_TRUE(batch.stage(0, "same.png", bytes.data(), bytes.size(), StagedLanding::KeepIfSame, failure));
        ASSERT_TRUE(batch.stage(1, "free.png", bytes.data(), bytes.size(), StagedLanding::KeepIfSame, failure));
        // The name is held by {9} while {1, 2, 3} is staged, so KeepIfSame refuses; existed tells
        // the caller that an occupied name was the cause.
        EXPECT_FALSE(batch.stage(2, "other.png", bytes.data(), bytes.size(), StagedLanding::KeepIfSame, failure));
        EXPECT_TRUE(failure.existed);
    }  // never committed: nothing lands
    // free.png was staged successfully yet is missing here, because destroying an uncommitted
    // batch drops its work; same.png was there from the start.
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"other.png", "same.png"}));
    // A new name taken by another program meanwhile stops the batch and
    // keeps that program's file.
    StagedFiles batch;
    ASSERT_TRUE(batch.stage(0, "free.png", bytes.data(), bytes.size(), StagedLanding::New, failure));
    ASSERT_TRUE(batch.stage(1, "taken.png", bytes.data(), bytes.size(), StagedLanding::New, failure));
    EXPECT_FALSE(fileExists("free.png")) << "nothing lands before the batch is whole";
    // Written after staging accepted the name, so the clash can only come to light in commit.
    writeBytes("taken.png", {5});
    EXPECT_FALSE(batch.commit(failure));
    EXPECT_TRUE(failure.existed);
    EXPECT_EQ(readBytes("taken.png"), Bytes{5});
    EXPECT_FALSE(fileExists("free.png")) << "taken back";
}

#ifndef _WIN32
// Directory iteration has no specified order, so the names are sorted to compare equal to a fixed
// list.
std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A folder the batch makes is filled on the side and appears whole at
// commit, with the files' own names, or not at all.
TEST(StagedFiles, AFolderMadeOnTheSideAppearsWholeOrNotAtAll) {
    ScratchFolder scratch;
    const Bytes fresh = {'n', 'e', 'w'};
    // Lists the folders being filled aside for out. It reads the directory anew on each call, so
    // the same lambda serves before and after the batch ends.
    const auto hidden = [] {
        std::vector<std::string> names;
        for (const std::string& name : folderEntries())
            if (name.rfind(".out.saving-", 0) == 0 && isTemporaryName(name)) names.push_back(name);
        return names;
    };
    // One way to succeed and three to end without landing: dropped by the caller, blocked at the
    // folder's name, or failed by a file outside the folder.
    enum class Ending { Commit, Discard, FolderTakenMeanwhile, OtherFileFails };
    for (const Ending ending :
         {Ending::Commit, Ending::Discard, Ending::FolderTakenMeanwhile, Ending::OtherFileFails}) {
        SCOPED_TRACE(static_cast<int>(ending));
        // Each pass starts from the same state: an earlier ending may have left out behind, and a
        // committed one leaves new bytes in a.json. remove_all accepts a missing path.
        std::filesystem::remove_all("out");
        writeBytes("a.json", {'o', 'l', 'd'});
        StagedFiles batch;
        StagedFailure failure;
        std::string error;
        ASSERT_TRUE(batch.stageFolder("out/", error)) << error;
        ASSERT_TRUE(batch.stage(0, "out/0.SPR", fresh.data(), fresh.size(), StagedLanding::New, failure));
        // The doubled slash must still lead to the folder staged as "out/", and Replace is
        // accepted though no such file exists yet.
        ASSERT_TRUE(batch.stage(1, "out//1.SPR", fresh.data(), fresh.size(), StagedLanding::Replace, failure));
        ASSERT_TRUE(batch.stage(2, "a.json", fresh.data(), fresh.size(), StagedLanding::Replace, failure));
        EXPECT_FALSE(std::filesystem::exists("out")) << "nothing under the name before commit";
        // An assertion that stops the test, since the next check indexes element 0.
        ASSERT_EQ(hidden().size(), 1u);
        EXPECT_EQ(entriesOf(hidden()[0]), (std::vector<std::string>{"0.SPR", "1.SPR"}))
            << "written under their own names";
        if (ending == Ending::FolderTakenMeanwhile) std::filesystem::create_directory("out");
        if (ending == Ending::OtherFileFails) {
            // Removes the temporary of a.json, which lies outside the folder, so a failure there
            // must also keep out from remaining.
            for (const std::string& name : folderEntries()) {
                if (name.rfind(".a.json.saving-", 0) == 0) {
                    ASSERT_TRUE(removeFile(name));
                }
            }
        }
        if (ending == Ending::Discard) batch.discard();
        // The short circuit keeps commit from being called on a batch already discarded.
        const bool committed = ending != Ending::Discard && batch.commit(failure);
        EXPECT_EQ(committed, ending == Ending::Commit) << failure.reason;
        EXPECT_TRUE(hidden().empty()) << "the folder aside is gone";
        if (ending == Ending::Commit) {
            EXPECT_EQ(entriesOf("out"), (std::vector<std::string>{"0.SPR", "1.SPR"}));
            EXPECT_EQ(readBytes("out/1.SPR"), fresh);
            EXPECT_EQ(readBytes("a.json"), fresh);
            // The folder has what mkdir would have given it.
            std::filesystem::create_directory("mkdir");
            struct stat made {
            }, plain{};
            ASSERT_EQ(stat("out", &made), 0);
            ASSERT_EQ(stat("mkdir", &plain), 0);
            // A plain directory made in the same process gets the same umask, so equal st_mode
            // means the folder's permissions do not betray that it was made aside.
            EXPECT_EQ(made.st_mode, plain.st_mode);
            std::filesystem::remove("mkdir");
            continue;
        }
        EXPECT_EQ(readBytes("a.json"), (Bytes{'o', 'l', 'd'})) << "taken back";
        if (ending == Ending::FolderTakenMeanwhile) {
            EXPECT_TRUE(failure.existed);
            EXPECT_EQ(failure.target, "out");
            // An empty folder shows that 0.SPR and 1.SPR were not moved into a directory the batch
            // did not make.
            EXPECT_TRUE(entriesOf("out").empty()) << "the other program's folder is left as it was";
        } else {
            EXPECT_FALSE(std::filesystem::exists("out"));
        }
    }
}
#endif

}  // namespace
