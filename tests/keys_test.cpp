/*
 * Runs the whole program on a scratch folder with keys held down and checks the state after every
 * frame. Each entry of the scenario table gives a setup, the keys, a number of frames and a check;
 * one parameterised test plays them all. Frame 0 loads the picture, then the setup and the keys
 * are applied, so their effect begins with frame 1. The states are collected frame by frame and
 * handed to the check in the last one. A separate test follows one sprite from capture to file and
 * back to the screen.
 */
#include <gtest/gtest.h>

#include <functional>

#include "editor/editor_state.h"
#include "formats/sprite_file.h"
#include "program_run.h"
#include "scratch_folder.h"

namespace {

using namespace platform;

// The folder of every scenario: "0.pcx" is 100 x 80 with a distinct value
// in every pixel, placed at (270, 200) with the box 50 x 40 at (295, 220).
const RgbPicture kPicture = makePhotoPicture(100, 80, 3);

// The states are copies, because currentEditor() goes on changing; states[0] belongs to frame 1.
// The time slept leaves out what passed up to the end of frame 0, and is filled in just before the
// check.
struct Frames {
    std::vector<EditorState> states;  // after frames 1, 2, ...
    uint64_t slept = 0;
};

// An empty setup is allowed and skipped. The keys are not released during the run, so an action
// that repeats while its key is held happens once in each of the frames.
struct Scenario {
    const char* name;
    std::function<void()> setup;  // after frame 0, before the keys
    std::vector<int> keys;        // held from frame 1 on
    int frames;
    std::function<void(const Frames&)> check;
};

// How GoogleTest shows a scenario in listings and failures: by its name.
void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

// Puts the four numbers in one vector, so that a single comparison covers the box and a failure
// prints all of it.
std::vector<int> box(const EditorState& s) { return {s.boxX, s.boxY, s.boxWidth, s.boxHeight}; }

// The picture's pixels under a box given in screen pixels.
std::vector<Pixel16> pictureUnder(int x, int y, int w, int h) {
    // Takes away the picture's place (270, 200) to get from screen to picture. The usual box at
    // (295, 220) starts at index 20 * 100 + 25 = 2025. The box must lie wholly on the picture,
    // since nothing is clipped here.
    const auto pixels = toPixels(kPicture, PixelFormat::Rgb565);
    std::vector<Pixel16> out;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) out.push_back(pixels[std::size_t((y - 200 + r) * 100 + (x - 270 + c))]);
    return out;
}

// clang-format off
const Scenario kScenarios[] = {
    {"Right for ten frames", {}, {VK_RIGHT}, 10,
     [](const Frames& f) { EXPECT_EQ(f.states.back().boxX, 305); }},
    {"Right at the picture's right edge", [] { currentEditor().boxX = 320; }, {VK_RIGHT}, 5,
     [](const Frames& f) { EXPECT_EQ(f.states.back().boxX, 320); }},
    {"Left with Right, Up with Down, Delete with Page Down, Home with End", {},
     {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_DELETE, VK_NEXT, VK_HOME, VK_END}, 3,
     [](const Frames& f) { EXPECT_EQ(box(f.states.back()), (std::vector<int>{295, 220, 50, 40})); }},
    {"Page Down at the right edge grows the box to the left", [] { currentEditor().boxX = 320; }, {VK_NEXT}, 3,
     [](const Frames& f) { EXPECT_EQ(box(f.states.back()), (std::vector<int>{317, 220, 53, 40})); }},
    {"Page Down and End stop at the picture's size", {}, {VK_NEXT, VK_END}, 60,
     [](const Frames& f) { EXPECT_EQ(box(f.states.back()), (std::vector<int>{270, 200, 100, 80})); }},
    {"Delete at width 1", [] { currentEditor().boxWidth = 1; }, {VK_DELETE}, 3,
     [](const Frames& f) { EXPECT_EQ(f.states.back().boxWidth, 1); }},
    {"F1 from 98 for four frames", [] { currentEditor().spriteNumber = 98; }, {VK_F1}, 4,
     [](const Frames& f) {
         std::vector<int> numbers;
         for (const auto& s : f.states) numbers.push_back(s.spriteNumber);
         // One step a frame from 98, then a stop at 100 although the key is still held.
         EXPECT_EQ(numbers, (std::vector<int>{99, 100, 100, 100}));
         EXPECT_STREQ(f.states.back().spriteFileName, "100.SPR");
     }},
    {"F2 from 1", [] { currentEditor().spriteNumber = 1; }, {VK_F2}, 3,
     [](const Frames& f) { EXPECT_EQ(f.states.back().spriteNumber, 0); }},
    {"F1 with F2 at 100", [] { currentEditor().spriteNumber = 100; }, {VK_F1, VK_F2}, 1,
     [](const Frames& f) { EXPECT_EQ(f.states.back().spriteNumber, 99); }},
    {"F3 to a missing picture", [] { currentEditor().panelVisible = 1; }, {VK_F3}, 1,
     [](const Frames& f) {
         const EditorState& s = f.states.back();
         // The number and the name move on even though no such file exists, while the picture and
         // the box stay those of 0.pcx.
         EXPECT_EQ(s.imageNumber, 1);
         EXPECT_STREQ(s.imageFileName, "1.PCX");
         EXPECT_EQ(s.imageWidth, 100);
         EXPECT_EQ(box(s), (std::vector<int>{295, 220, 50, 40}));
         EXPECT_EQ(headless::lastFrameTexts().back(), "1.PCX");
     }},
    {"F3 held at 100 reads the picture again every frame",
     [] {
         // A size other than 100 x 80 shows that this file was read.
         writePicture("100.PCX", solidPicture(60, 40, 1, 2, 3));
         currentEditor().imageNumber = 100;
     },
     {VK_F3, VK_RIGHT}, 3,
     [](const Frames& f) {
         for (const auto& s : f.states) {
             EXPECT_EQ(s.imageNumber, 100);
             EXPECT_EQ(s.imageWidth, 60);
             // The picture is centred at (290, 220) and the box gets half its size in its middle:
             // 290 + 15 = 305 and 220 + 10 = 230. Right is held as well, so an x of 305 in each
             // frame means that the reading comes after the move.
             EXPECT_EQ(box(s), (std::vector<int>{305, 230, 30, 20})) << "the box is reset after Right moved it";
         }
     }},
    {"F4 back to picture 0 finds \"0.pcx\" as \"0.PCX\"", [] { currentEditor().imageNumber = 1; currentEditor().boxX = 300; }, {VK_F4}, 1,
     [](const Frames& f) {
         EXPECT_STREQ(f.states.back().imageFileName, "0.PCX");
         // The setup moved the box to 300; only a new reading puts it back at 295.
         EXPECT_EQ(f.states.back().boxX, 295) << "the picture was read again";
     }},
    {"F5 with a box key saves the previous frame's capture", {}, {VK_F5, VK_NEXT}, 1,
     [](const Frames& f) {
         // The box has already grown to 51 in this frame, but the capture F5 saves was made when
         // the frame before was drawn, so the file holds the old 50 x 40.
         EXPECT_EQ(f.states.back().boxWidth, 51);
         const auto expected = pictureUnder(295, 220, 50, 40);
         EXPECT_EQ(readBytes("0.SPR"), encodeSprite(SpriteForm::Raw, expected.data(), 50, 40, PixelFormat::Rgb565));
     }},
    {"F1 and F5 in one frame save under the raised number", {}, {VK_F1, VK_F5}, 1,
     [](const Frames&) {
         // The number is raised before the save is made, so the file takes the new name and 0.SPR
         // is not written.
         EXPECT_TRUE(fileExists("1.SPR"));
         EXPECT_FALSE(fileExists("0.SPR"));
     }},
    {"F6 with no file", {}, {VK_F6}, 2,
     [](const Frames& f) {
         // The sprite counts as shown though nothing was read; it is empty, so drawing it must
         // cope with a width of 0 and no pixels.
         EXPECT_EQ(f.states.back().spriteLoaded, 1);
         EXPECT_EQ(currentEditor().loadedSprite.width, 0);
         EXPECT_TRUE(currentEditor().loadedSprite.pixels.empty());
     }},
    {"F9 for one frame", [] { currentEditor().panelVisible = 1; }, {VK_F9}, 1,
     [](const Frames& f) {
         const EditorState& s = f.states.back();
         EXPECT_EQ(s.runMode, 1);
         // One above the starting colour 0x3E80: F9 steps the colour as well as changing the form.
         EXPECT_EQ(s.boxColour, 0x3E81);
         EXPECT_GE(f.slept, 100u);
         // The first stroke pixel of the first label, which is on the screen only because the
         // setup made the panel visible.
         EXPECT_EQ(shownPixel(490 + 1, 17 + 2), 0xF81F) << "the panel text turns magenta";
     }},
    {"F9 with F10 flips the form but keeps the colour", {}, {VK_F9, VK_F10}, 3,
     [](const Frames& f) {
         EXPECT_EQ(f.states.back().runMode, 1);
         // F9 adds one to the colour and F10 takes one away, so with both held it ends where it
         // began.
         EXPECT_EQ(f.states.back().boxColour, 0x3E80);
     }},
    {"F10 wraps the colour in 16 bits", [] { currentEditor().boxColour = 0; }, {VK_F10}, 1,
     [](const Frames& f) { EXPECT_EQ(f.states.back().boxColour, 0xFFFF); }},
    {"F8 shows and hides the panel, pausing 200 ms each time", {}, {VK_F8}, 2,
     [](const Frames& f) {
         // A held F8 acts again in each frame: shown after the first, hidden after the second.
         EXPECT_EQ(f.states[0].panelVisible, 1);
         EXPECT_EQ(f.states[1].panelVisible, 0);
         // Two pauses of 200 ms. The exact comparison also means that the frames themselves add no
         // sleep.
         EXPECT_EQ(f.slept, 400u);
     }},
    {"A tap between two frames has no effect",
     [] {
         // The key is down and up again before frame 1 looks at it. Keys count by whether they are
         // held when a frame runs, so the box stays at 295.
         headless::keyDown(VK_RIGHT);
         headless::keyUp(VK_RIGHT);
     },
     {}, 2, [](const Frames& f) { EXPECT_EQ(f.states.back().boxX, 295); }},
};
// clang-format on

class Keys : public testing::TestWithParam<Scenario> {};

TEST_P(Keys, Scenario) {
    const Scenario& scenario = GetParam();
    // Must come before the picture is written and last through the run, since the program finds
    // its files by bare names in the current folder.
    ScratchFolder folder;
    writePicture("0.pcx", kPicture);
    Frames frames;
    uint64_t sleptBefore = 0;
    // One more than the scenario asks for, as frame 0 only loads the picture and carries the
    // setup.
    runProgram(1 + scenario.frames, [&](int frame) {
        if (frame == 0) {
            // Runs after frame 0, when the picture and its box are in place; set earlier, a
            // changed box would be reset by the loading.
            if (scenario.setup) scenario.setup();
            for (int vk : scenario.keys) holdKey(vk);
            sleptBefore = headless::millisecondsSlept();
            return;
        }
        frames.states.push_back(currentEditor());
        if (frame == scenario.frames) {
            frames.slept = headless::millisecondsSlept() - sleptBefore;
            // Called while the program is still running, so that a check can also look at
            // currentEditor() and at the last frame shown.
            scenario.check(frames);
        }
    });
    // The check runs only in the last frame, so a program that ended early would otherwise pass
    // unchecked.
    ASSERT_EQ(int(frames.states.size()), scenario.frames);
}

std::string scenarioName(const testing::TestParamInfo<Scenario>& info) {
    std::string name;
    // GoogleTest takes only letters, digits and underscores in these names, so "F2 from 1" becomes
    // F2_from_1. Two scenarios must therefore differ in more than punctuation. The cast is needed
    // because isalnum is undefined for negative char values.
    for (const char* c = info.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Editor, Keys, testing::ValuesIn(kScenarios), scenarioName);

// The whole road of a sprite: cut, save in both forms, read back, shown.
TEST(SpriteRoad, CutSaveReadBackAndShow) {
    ScratchFolder folder;
    writePicture("0.pcx", kPicture);
    // The function runs after its frame, so a key held at frame 1 acts in frame 2 and is released
    // before frame 3.
    runProgram(8, [](int frame) {
        if (frame == 1) holdKey(VK_F5);                                     // raw form to 0.SPR
        // Both keys are held for frame 3 alone, so the form changes once and the number rises
        // once, from 0 to 1.
        if (frame == 2) releaseKey(VK_F5), holdKey(VK_F9), holdKey(VK_F1);  // run form, sprite 1
        if (frame == 3) releaseKey(VK_F9), releaseKey(VK_F1), holdKey(VK_F5);
        if (frame == 4) releaseKey(VK_F5), holdKey(VK_F6);  // read 1.SPR back
        if (frame == 5) releaseKey(VK_F6);
    });
    // No key here moves the box, so both files hold the same pixels and differ only in form.
    const auto expected = pictureUnder(295, 220, 50, 40);
    EXPECT_EQ(readBytes("0.SPR"), encodeSprite(SpriteForm::Raw, expected.data(), 50, 40, PixelFormat::Rgb565));
    EXPECT_EQ(readBytes("1.SPR"), encodeSprite(SpriteForm::Run, expected.data(), 50, 40, PixelFormat::Rgb565));
    EXPECT_EQ(currentEditor().loadedSprite.pixels, expected);
    EXPECT_EQ(shownPixel(638, 478), expected.back());
    // The sprite ends at (638, 478), so its first pixel is at (589, 439).
    EXPECT_EQ(shownPixel(639 - 50, 479 - 40), expected.front());
}

}  // namespace
