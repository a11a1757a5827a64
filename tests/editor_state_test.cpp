/*
 * Checks the editor's record at two moments: just after start-up and after a reset. For the first,
 * the whole program runs headless, a callback copies the record while the message loop waits, and
 * Escape then ends the run, so the checks work on a copy. For the second, no program runs: the
 * test changes the shared record in place, resets it and looks at what is left.
 */
#include "editor/editor_state.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/app.h"
#include "program_run.h"
#include "scratch_folder.h"

namespace {

// The state right after start-up, before any frame: no activation arrives,
// so the loop waits and the test looks.
EditorState stateBeforeTheFirstFrame(headless::ScreenLayout layout, int16_t* capture = nullptr) {
    headless::Options options;
    options.activateOnShow = false;
    options.layout = layout;
    headless::reset(options);
    EditorState seen;
    headless::onWait([&] {
        seen = currentEditor();
        if (capture != nullptr) capture[0] = currentEditor().captureWidth, capture[1] = currentEditor().captureHeight;
        // Without this key the loop would go on waiting and WinMain would not return.
        headless::keyDown(platform::VK_ESCAPE);
    });
    EXPECT_EQ(WinMain(1), 0);
    return seen;
}

TEST(EditorState, AfterStartUpWithAScreenSizedPicture) {
    ScratchFolder folder;
    writePicture("0.pcx", solidPicture(640, 480, 9, 9, 9));
    for (auto [layout, colour] : {std::pair{headless::ScreenLayout::Rgb555, Pixel16(0x7D00)},
                                  {headless::ScreenLayout::Rgb565, Pixel16(0x3E80)}}) {
        // Starts at -1, so the zeros expected below can only come from the callback having run.
        int16_t capture[2] = {-1, -1};
        const EditorState s = stateBeforeTheFirstFrame(layout, capture);
        EXPECT_EQ(s.imageLeft, 0);
        EXPECT_EQ(s.imageTop, 0);
        EXPECT_EQ(s.imageWidth, 640);
        EXPECT_EQ(s.imageHeight, 480);
        // The starting box is half the picture each way and centred: 640 / 2 = 320 wide, with (640
        // - 320) / 2 = 160 to its left.
        EXPECT_EQ((std::vector<int>{s.boxX, s.boxY, s.boxWidth, s.boxHeight}), (std::vector<int>{160, 120, 320, 240}));
        EXPECT_STREQ(s.imageFileName, "0.PCX");
        EXPECT_STREQ(s.spriteFileName, "");
        EXPECT_EQ(s.runMode + s.spriteLoaded + s.panelVisible + s.spriteNumber + s.imageNumber, 0);
        EXPECT_EQ(s.boxColour, colour);
        EXPECT_EQ(capture[0], 0);
        EXPECT_EQ(capture[1], 0);
    }
}

TEST(EditorState, AfterStartUpWithoutAPicture) {
    ScratchFolder folder;
    const EditorState s = stateBeforeTheFirstFrame(headless::ScreenLayout::Rgb565);
    EXPECT_EQ((std::vector<int>{s.imageLeft, s.imageTop, s.imageWidth, s.imageHeight, s.boxX, s.boxY, s.boxWidth,
                                s.boxHeight}),
              std::vector<int>(8, 0));
    EXPECT_STREQ(s.imageFileName, "0.PCX");
}

// The reset rebuilds the record, its view and reports included, but the
// settings: they are the command line's, given before the entry runs, and
// the entry's own reset must not undo them.
TEST(EditorState, TheResetRebuildsTheRecordAndKeepsTheSettings) {
    Editor& editor = currentEditor();
    EditorSettings settings;
    settings.largePictures = true, settings.pictureMemoryLimit = 12345, settings.work = {true, true};
    editor.settings = settings;
    // Each value differs from its default, so a field the reset missed would show.
    editor.boxX = 5, editor.runMode = 1, editor.view.zoom = true, editor.pictureChanges = 3;
    editor.lastReport = "a line";
    resetProgramState();
    const EditorState state = currentEditor();
    // This compares the EditorState part only, which is why the view, the change count and the
    // report are checked one by one below.
    EXPECT_TRUE(state == EditorState{});
    EXPECT_FALSE(editor.view.zoom);
    EXPECT_EQ(editor.pictureChanges, 0u);
    EXPECT_EQ(editor.lastReport, "");
    EXPECT_TRUE(editor.settings.largePictures);
    EXPECT_EQ(editor.settings.pictureMemoryLimit, 12345u);
    EXPECT_TRUE(editor.settings.work.keepCutList && editor.settings.work.watchFiles);
    EXPECT_EQ(&editorSettings, &editor.settings) << "the name main and the tests set is the record's";
    // The record outlives this test and a reset keeps the settings, so they have to be put back by
    // hand for later tests in the same process.
    editor.settings = EditorSettings{};
}

}  // namespace
