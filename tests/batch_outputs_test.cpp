// What a run writes: never over one of its inputs or another of its
// outputs, never over a file made on the side unasked, and all of it or
// nothing: a run that fails leaves the folders as they were.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <map>

#include "formats/file_io.h"
#include "scratch_folder.h"
#include "sprtool/image_files.h"
#include "tool_run.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The PNG with its last IDAT chunk's Adler-32 wrong and its CRC right.
Bytes withWrongAdler(Bytes png) {
    const auto be32 = [&](std::size_t at) {
        return uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 | png[at + 3];
    };
    std::size_t idat = 0;
    for (std::size_t at = 8; at + 12 <= png.size(); at += 12 + be32(at))
        if (std::equal(png.begin() + long(at) + 4, png.begin() + long(at) + 8, "IDAT")) idat = at;
    const std::size_t length = be32(idat), end = idat + 8 + length;
    png[end - 1] ^= 0x5A;
    const uint32_t crc = uint32_t(crc32(0, png.data() + idat + 4, uInt(length + 4)));
    for (int i = 0; i < 4; ++i) png[end + std::size_t(i)] = uint8_t(crc >> (24 - 8 * i));
    return png;
}

class BatchOutputs : public testing::Test {
protected:
    ScratchFolder scratch;
    void SetUp() override {
        writePicture("hero.pcx", objects(64, 48, {{2, 2, 10, 10, 200, 30, 30}, {30, 20, 12, 9, 20, 200, 40}}));
    }
    // Every name under the working folder, with its bytes.
    static std::map<std::string, Bytes> everything() {
        std::map<std::string, Bytes> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator("."))
            files[entry.path().generic_string()] =
                entry.is_regular_file() ? readBytes(entry.path().string()) : Bytes{'/'};
        return files;
    }
};

TEST_F(BatchOutputs, ARunThatFailsLeavesTheFoldersAsTheyWere) {
    // Artwork beside the atlas that grid would write as hero.png.
    image_files::RgbaImage art{4, 4, Bytes(64, 77)};
    std::string error;
    ASSERT_TRUE(image_files::writePng("hero.png", art, error)) << error;
    // A PNG that ends two thirds of the way through its pixels.
    image_files::RgbaImage sheet{64, 48, Bytes(64 * 48 * 4, 0)};
    for (std::size_t i = 0; i < sheet.rgba.size(); ++i) sheet.rgba[i] = uint8_t(i * 7 % 251);
    ASSERT_TRUE(image_files::writePng("sheet.png", sheet, error)) << error;
    Bytes cut = readBytes("sheet.png");
    cut.resize(cut.size() * 2 / 3);
    writeBytes("short.png", cut);
    // Rows of small objects whose zlib stream fails its check after the
    // last pixel: every sprite is written before the picture is refused.
    image_files::RgbaImage rows{64, 48, Bytes(64 * 48 * 4, 0)};
    for (std::size_t i = 0; i < rows.rgba.size(); ++i)
        if (i / 4 % 64 % 8 < 4 && i / 4 / 64 % 8 < 4) rows.rgba[i] = uint8_t(i * 7 % 251 | 1);
    ASSERT_TRUE(image_files::writePng("rows.png", rows, error)) << error;
    writeBytes("bad-sum.png", withWrongAdler(readBytes("rows.png")));
    writeBytes("deep.json", Bytes(200000, '['));
    ASSERT_EQ(sprtool({"grid", "hero.pcx", "8", "8", "--dir", "old"}).code, 0);
    std::filesystem::create_hard_link("hero.pcx", "old/57.spr");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"grid", "hero.pcx", "8", "8", "--dir", "out", "--json", "hero.json"}, "hero.png: exists with other bytes"},
        {{"grid", "short.png", "8", "8", "--dir", "old", "--force"}, "short.png"},
        {{"grid", "short.png", "8", "8", "--dir", "new/deeper", "--json", "atlas/a.json"}, "short.png"},
        {{"grid", "hero.pcx", "8", "8", "--dir", "out", "--json", "out/3.SPR"}, "is the same file as"},
        {{"grid", "hero.pcx", "8", "8", "--dir", "out", "--json", "HERO.PCX"}, "is the same file as hero.pcx"},
        {{"auto", "hero.pcx", "--dir", "old", "--first", "60", "--json", "old/61.spr"}, "is the same file as"},
        {{"auto", "hero.pcx", "--dir", "old", "--first", "56", "--force"}, "old/57.spr: is the same file as hero.pcx"},
        {{"auto", "bad-sum.png", "--dir", "old", "--force"}, "Adler-32"},
        {{"auto", "bad-sum.png", "--dir", "new/deeper", "--json", "atlas/a.json"}, "Adler-32"},
        // The picture under another name that a sprite of the run would
        // overwrite, found in the folder whatever its case.
        {{"grid", "hero.pcx", "8", "8", "--dir", "old", "--first", "10", "--force"}, "is the same file as hero.pcx"},
        {{"cut", "hero.pcx", "0", "0", "8", "8", "./Hero.PCX"}, "is the same file as hero.pcx"},
        {{"topcx", "hero.png", "HERO.png"}, "is the same file as hero.png"},
        // A device that refuses the atlas: written before anything lands.
        {{"grid", "hero.pcx", "8", "8", "--dir", "out", "--json", "/dev/full"}, "/dev/full"},
        // An atlas whose values nest without end is refused, not walked.
        {{"pack", "deep.json", "-o", "p.png", "--json", "p.json"}, "nest deeper than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto before = everything();
        const ToolRun r = sprtool(c.args);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(everything(), before) << "no file made, replaced or left behind, no folder made";
    }
    // With --force the side file is replaced, as asked.
    const Bytes artBytes = readBytes("hero.png");
    EXPECT_EQ(sprtool({"grid", "hero.pcx", "8", "8", "--dir", "out", "--json", "hero.json", "--force"}).code, 0);
    EXPECT_NE(readBytes("hero.png"), artBytes);
}

TEST_F(BatchOutputs, AFullDiskTakesBackEveryFileOfTheBatch) {
    ASSERT_EQ(sprtool({"grid", "hero.pcx", "8", "8", "--dir", "out"}).code, 0);
    const auto before = everything();
    // Each sprite fits, the atlas does not: the files already landed and
    // those replaced come back as they were.
    const bool ok = whileFilesAreLimitedTo(200, [] {
        return sprtool({"grid", "hero.pcx", "8", "8", "--dir", "out", "--force", "--run", "--json", "a.json"}).code ==
               0;
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(everything(), before);
}

#ifndef _WIN32
TEST_F(BatchOutputs, FoldersAreMadeWhereTheSystemResolvesTheirNames) {
    // "link/.." is the parent of the folder the link names, not ".".
    std::filesystem::create_directories("art/sheets");
    std::filesystem::create_directory_symlink("art/sheets", "link");
    const ToolRun r = sprtool({"grid", "hero.pcx", "8", "8", "--dir", "link/../cells", "--json", "link/../a/a.json"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fileExists("art/cells/0.SPR"));
    EXPECT_TRUE(fileExists("art/a/a.json"));
    EXPECT_FALSE(std::filesystem::exists("cells"));
    EXPECT_FALSE(std::filesystem::exists("a"));
}
#endif

#ifndef _WIN32
// A sprite folder the run makes is filled under a hidden name and named
// only once whole: a run that fails or is killed leaves no folder, and a
// killed run's hidden folder goes with the next run beside it once it is
// a minute old. The files are those a run into a folder already there
// writes.
TEST_F(BatchOutputs, AFolderTheRunMakesAppearsWholeOrNotAtAll) {
    image_files::RgbaImage sheet{1024, 1024, Bytes(1024 * 1024 * 4, 0)};
    for (std::size_t i = 0; i < sheet.rgba.size(); ++i) sheet.rgba[i] = uint8_t(i * 7 % 251 | 1);
    std::string error;
    ASSERT_TRUE(image_files::writePng("sheet.png", sheet, error)) << error;
    Bytes cut = readBytes("sheet.png");
    cut.resize(cut.size() * 2 / 3);
    writeBytes("short.png", cut);
    ASSERT_EQ(sprtool({"grid", "hero.pcx", "8", "8", "--dir", "old"}).code, 0);
    writeBytes("art.png", {'a', 'r', 't'});  // where the atlas's PNG would go
    const auto before = everything();
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"grid", "short.png", "8", "8", "--dir", "new/deeper"},
             {"grid", "short.png", "8", "8", "--dir", "new", "--json", "a.json"},
             {"grid", "hero.pcx", "8", "8", "--dir", "new", "--json", "art.json"},
         }) {
        SCOPED_TRACE(testing::PrintToString(args));
        EXPECT_EQ(sprtool(args).code, 1);
        EXPECT_EQ(everything(), before) << "no folder made, none left hidden";
    }
    // The same bytes as into a folder that is there, with mkdir's mode.
    std::filesystem::create_directories("there/cells");
    std::filesystem::create_directory("made");
    for (const char* top : {"there", "made"}) {
        const std::string dir = std::string(top) + "/cells", json = std::string(top) + "/atlas.json";
        const ToolRun r = sprtool({"grid", "hero.pcx", "8", "8", "--dir", dir, "--json", json});
        ASSERT_EQ(r.code, 0) << r.err;
    }
    std::map<std::string, Bytes> there, made;
    for (const auto& [name, bytes] : everything()) {
        if (name.rfind("./there/", 0) == 0) there[name.substr(8)] = bytes;
        if (name.rfind("./made/", 0) == 0) made[name.substr(7)] = bytes;
    }
    EXPECT_EQ(made.size(), 48u + 3u) << "the sprites, their folder, the atlas and its PNG";
    EXPECT_EQ(made, there);
    struct stat madeMode {
    }, thereMode{};
    ASSERT_EQ(stat("made/cells", &madeMode), 0);
    ASSERT_EQ(stat("there/cells", &thereMode), 0);
    EXPECT_EQ(madeMode.st_mode, thereMode.st_mode);

    // Killed while it writes 16,384 files: only the hidden folder is left.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(sprtool({"grid", "sheet.png", "8", "8", "--dir", "killed"}).code);
    const std::string aside = ".killed.saving-" + std::to_string(child) + "-";
    const auto hidden = [&] {
        for (const std::string& name : folderEntries())
            if (name.rfind(aside, 0) == 0) return name;
        return std::string();
    };
    for (int wait = 0; wait < 20000 && hidden().empty(); ++wait) usleep(100);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended by itself: " << status;
    const std::string left = hidden();
    ASSERT_FALSE(left.empty());
    EXPECT_FALSE(std::filesystem::exists("killed"));
    const timeval anHourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimes(left.c_str(), anHourAgo), 0);
    forgetSweptFolders();
    ASSERT_EQ(sprtool({"grid", "hero.pcx", "8", "8", "--dir", "next"}).code, 0);
    EXPECT_FALSE(std::filesystem::exists(left)) << "swept by the next run that makes a folder beside it";
}
#endif

TEST_F(BatchOutputs, OptionValuesAreCheckedBeforeAnyFileIsRead) {
    // The picture does not exist: each run must stop at its option first.
    const std::vector<std::vector<std::string>> cases = {
        {"cut", "none.pcx", "0", "0", "8", "8", "o.SPR", "--key", "zz"},
        {"cut", "none.pcx", "0", "0", "8", "8", "o.SPR", "--key", "#ffffff"},
        {"cut", "none.pcx", "0", "0", "8", "8", "o.SPR", "--alpha", "256"},
        {"cut", "none.pcx", "0", "0", "8", "8", "o.SPR", "--alpha", "x"},
        {"cut", "none.pcx", "0", "0", "100000", "100000", "o.SPR"},
        {"topcx", "none.png", "o.pcx", "--alpha", "0"},
        {"topng", "none.SPR", "o.png", "--raw", "--run"},
        {"grid", "none.pcx", "8", "8", "--json", "a.json", "--json-layout", "tree"},
        {"grid", "none.pcx", "8", "8", "--json", "a.json", "--name", "hero"},
        {"grid", "none.pcx", "8", "8", "--json", "a.json", "--name", "hero_{m}"},
        {"grid", "none.pcx", "8", "8", "--json", "a.json", "--tags", "columns"},
        {"grid", "none.pcx", "8", "8", "--json", "a.json", "--tags", "rows", "--tag-name", "walk"},
        {"grid", "none.pcx", "8", "8", "--name", "hero_{n}"},
        {"grid", "none.pcx", "8", "8", "--first", "-1"},
        {"auto", "none.pcx", "--min-size", "99999"},
        {"grid", "none.pcx", "8", "8", "--dir", "a", "--dir", "b"},
        {"cut", "none.pcx", "0", "0", "8", "8", ""},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        const ToolRun r = sprtool(args);
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_EQ(r.err.find("none."), std::string::npos) << "the file was not looked at: " << r.err;
        EXPECT_NE(r.err.find("--help tells more"), std::string::npos) << r.err;
    }
}

// A file whose header claims more pixels than its bytes can hold is refused
// by its length before any decoder takes memory for the pixels.
TEST_F(BatchOutputs, TinyFilesClaimingHugePicturesAreRefusedByTheirLength) {
    Bytes pcx(128, 0);
    pcx[0] = 10, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8, pcx[65] = 3;
    pcx[8] = pcx[10] = 0xFF, pcx[9] = pcx[11] = 0x1F, pcx[67] = 0x20;  // 8192 x 8192, 8192 bytes a line
    writeBytes("claims.pcx", pcx);
    image_files::RgbaImage small{8192, 1, Bytes(8192 * 4, 0)};
    std::string error;
    ASSERT_TRUE(image_files::writePng("wide.png", small, error)) << error;
    // The same header, height 8192: its few compressed bytes cannot hold that.
    Bytes png = readBytes("wide.png");
    png[20] = 0, png[21] = 0, png[22] = 0x20, png[23] = 0;
    writeBytes("claims.png", png);
    for (const char* picture : {"claims.pcx", "claims.png"})
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"topcx", picture, "o.pcx"}, {"auto", picture, "--dir", "a"}}) {
            SCOPED_TRACE(testing::PrintToString(args));
            const ToolRun r = sprtool(args);
            EXPECT_EQ(r.code, 1) << r.err;
            EXPECT_NE(r.err.find("8192 x 8192"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("bytes"), std::string::npos) << r.err;
        }
    EXPECT_EQ(sprtool({"topcx", "wide.png", "o.pcx"}).code, 0) << "a picture its bytes do hold is read";
}

}  // namespace
