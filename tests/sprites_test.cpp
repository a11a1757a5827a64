/*
 * Tests how the editor saves and loads sprites and picks up its two start-up pictures, working
 * through the shared state that currentEditor() returns. A test fills in the capture, file name
 * and run mode, calls the editor's function, then looks at the files, the state or the captured
 * stderr. Failures are expected to leave the old sprite in place and to be reported on stderr. The
 * last test goes through the running program with a key held down instead of calling the save
 * directly.
 */
#include "editor/sprites.h"

#include <gtest/gtest.h>

#include <cstring>

#include "display/display.h"
#include "editor/editor_state.h"
#include "editor/startup.h"
#include "formats/file_io.h"
#include "formats/sprite_file.h"
#include "program_run.h"
#include "scratch_folder.h"

namespace {

// gtest builds a new fixture for each test, and the folder member is constructed before SetUp
// starts the editor.
class Sprites : public testing::Test {
protected:
    ScratchFolder folder;
    void SetUp() override { startEditorWithoutLoop(); }

    // Stands in for a capture made on screen. Nothing checks the sizes: the buffer must have room
    // for the pixels, and w * h should equal their number.
    void capture(const std::vector<Pixel16>& pixels, int16_t w, int16_t h) {
        std::copy(pixels.begin(), pixels.end(), currentEditor().captureBuffer);
        currentEditor().captureWidth = w;
        currentEditor().captureHeight = h;
    }
};

const std::vector<Pixel16> kPixels = {0, 0xF800, 0x07E0, 0, 0, 0, 0, 0x001F};

TEST_F(Sprites, SaveWritesTheCaptureInTheChosenForm) {
    capture(kPixels, 4, 2);
    std::strcpy(currentEditor().spriteFileName, "3.SPR");
    // Both passes save under one name, so the second also shows that a 20-byte raw file is fully
    // replaced by the 27-byte run form.
    for (int8_t runMode : {int8_t{0}, int8_t{1}}) {
        currentEditor().runMode = runMode;
        saveSprite();
        EXPECT_EQ(readBytes("3.SPR"),
                  encodeSprite(runMode ? SpriteForm::Run : SpriteForm::Raw, kPixels.data(), 4, 2, PixelFormat::Rgb565));
    }
}

TEST_F(Sprites, SaveReplacesAFileWhoseNameDiffersOnlyInCase) {
    writeBytes("3.spr", {1, 2, 3});
    capture(kPixels, 4, 2);
    std::strcpy(currentEditor().spriteFileName, "3.SPR");
    saveSprite();
    // One entry, still in lower case: the save reused the name on disk instead of adding 3.SPR
    // beside it. The 20 bytes are the raw form, 4 + 8 * 2.
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"3.spr"}));
    EXPECT_EQ(readBytes("3.spr").size(), 20u);
}

TEST_F(Sprites, LoadReadsInTheChosenFormAndRefusedFilesKeepTheOldSprite) {
    std::strcpy(currentEditor().spriteFileName, "0.SPR");
    writeBytes("0.SPR", encodeSprite(SpriteForm::Run, kPixels.data(), 4, 2, PixelFormat::Rgb565));
    // The run mode selects the reader as well as the writer, so it must match the form of the file
    // written above.
    currentEditor().runMode = 1;
    loadSprite();
    ASSERT_EQ(currentEditor().loadedSprite.width, 4);
    EXPECT_EQ(currentEditor().loadedSprite.pixels, kPixels);

    // The same file read in raw form, a truncated file and a missing one.
    testing::internal::CaptureStderr();
    currentEditor().runMode = 0;
    loadSprite();
    // This header says 4 x 2, the same size as the sprite already loaded, and only one byte
    // follows where 16 are needed. Width and height could not reveal a partial load here; the
    // pixel comparison below does.
    writeBytes("0.SPR", {4, 0, 2, 0, 1});
    loadSprite();
    std::remove("0.SPR");
    loadSprite();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(currentEditor().loadedSprite.width, 4);
    EXPECT_EQ(currentEditor().loadedSprite.height, 2);
    EXPECT_EQ(currentEditor().loadedSprite.pixels, kPixels);
    EXPECT_NE(err.find("0.SPR: sprite not read as raw form"), std::string::npos) << err;
}

TEST_F(Sprites, ResourcesAtStartUp) {
    // The tile is larger than 32 x 32 on both sides, which is allowed. The panel has no such
    // minimum, and 3 x 2 will do.
    std::vector<Pixel16> tile(40 * 33, 0x1234), panel(3 * 2, 0x4321);
    writeBytes("init_spr.spr", encodeSprite(SpriteForm::Raw, tile.data(), 40, 33, PixelFormat::Rgb565));
    // Spelled menu.spr, Menu.Spr and MENU.SPR across these tests, since the lookup must ignore
    // case.
    writeBytes("MENU.SPR", encodeSprite(SpriteForm::Raw, panel.data(), 3, 2, PixelFormat::Rgb565));
    loadTileSprite();
    loadPanelSprite();
    EXPECT_TRUE(tileSurfaceReady());
    EXPECT_EQ(currentEditor().panelSprite.width, 3);
    EXPECT_EQ(currentEditor().panelSprite.pixels, panel);
}

// A folder of the user's own pictures without the pair: one line says how
// to get the demo's, which only their absence prints.
TEST_F(Sprites, StartingWithoutThePairSaysHowToGetTheDemos) {
    const std::vector<Pixel16> tile(32 * 32, 0x1234);
    // The pass without files has to come first, because those written in the second stay in the
    // folder.
    for (bool present : {false, true}) {
        SCOPED_TRACE(present);
        startEditorWithoutLoop();
        if (present) {
            writeBytes("init_spr.spr", encodeSprite(SpriteForm::Raw, tile.data(), 32, 32, PixelFormat::Rgb565));
            writeBytes("Menu.Spr", encodeSprite(SpriteForm::Raw, tile.data(), 32, 32, PixelFormat::Rgb565));
        }
        testing::internal::CaptureStderr();
        startEditor();
        const std::string err = testing::internal::GetCapturedStderr();
        const std::size_t hint = err.find("`make_demo --resources " + workingFolder() + "`");
        EXPECT_EQ(hint != std::string::npos, !present) << err;
        if (!present) {
            // The match at hint begins with a backtick, so hint + 2 lies just past the start of
            // the first make_demo and the search finds only a second one. If there was no match,
            // npos + 2 wraps round to 1, which is harmless as the check above has failed already.
            EXPECT_EQ(err.find("make_demo --resources", hint + 2), std::string::npos) << "once: " << err;
        }
    }
}

TEST_F(Sprites, MissingOrUnusableResourcesAreNamedOnce) {
    struct Case {
        const char* what;
        std::vector<uint8_t> tile, panel;  // empty: missing
        const char* tileMessage;
        const char* panelMessage;
    };
    // One pixel too narrow, though its 1240 pixels outnumber the 1024 of a 32 x 32 tile: each side
    // is checked, not the area.
    const std::vector<Pixel16> small(31 * 40, 7);
    // The unusable panel claims 9 x 9, which takes 166 bytes, and has 5.
    const Case cases[] = {
        {"missing", {}, {}, "init_spr.spr is missing", "menu.spr is missing"},
        {"unusable",
         encodeSprite(SpriteForm::Raw, small.data(), 31, 40, PixelFormat::Rgb565),
         {9, 0, 9, 0, 1},
         "smaller than the 32 x 32 tile",
         "menu.spr cannot be used"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts over for each case, so that a tile or panel from an earlier one cannot satisfy
        // the checks.
        startEditorWithoutLoop();
        std::remove("init_spr.spr");
        std::remove("menu.spr");
        if (!c.tile.empty()) writeBytes("init_spr.spr", c.tile);
        if (!c.panel.empty()) writeBytes("menu.spr", c.panel);
        testing::internal::CaptureStderr();
        loadTileSprite();
        loadPanelSprite();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.tileMessage), std::string::npos) << err;
        EXPECT_NE(err.find(c.panelMessage), std::string::npos) << err;
        // Two line ends in total: one line for each resource, and nothing else on stderr.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
        EXPECT_FALSE(tileSurfaceReady());
        EXPECT_TRUE(currentEditor().panelSprite.pixels.empty());
    }
}

}  // namespace

namespace {

// F5 held where nothing is captured (no picture here) keeps the sprite
// saved before and says why once.
TEST(SaveWithoutCapture, KeepsTheOldSpriteAndSaysWhyOnce) {
    ScratchFolder folder;
    // A valid raw sprite of 4 x 1, so a save that went ahead by mistake would change these bytes.
    writeBytes("0.SPR", {4, 0, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8});
    testing::internal::CaptureStderr();
    runProgram(4, [](int frame) {
        // The key goes down at frame 0 and nothing here releases it, so a message given anew on
        // each frame would show up as a repeat.
        if (frame == 0) holdKey(platform::VK_F5);
    });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(readBytes("0.SPR"), (std::vector<uint8_t>{4, 0, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
    const std::string line = "sprcut: 0.SPR: not saved: nothing is captured yet (no picture shown)\n";
    ASSERT_NE(err.find(line), std::string::npos) << err;
    // First and last match at the same place means the line occurs exactly once.
    EXPECT_EQ(err.find(line), err.rfind(line)) << "said more than once: " << err;
}

}  // namespace
