// The editor's keys and inputs beyond the plain per-frame keys: Shift and
// Ctrl steps, snapping, zoom, the help card, the mouse and the start.
#include <gtest/gtest.h>

#include <functional>

#include "editor/editor_state.h"
#include "editor/report.h"
#include "editor/view_state.h"
#include "formats/sprite_file.h"
#include "program_run.h"
#include "scratch_folder.h"

namespace {

using namespace platform;

// As in the key scenarios: "0.pcx" is 100 x 80, placed at (270, 200), with
// the box 50 x 40 at (295, 220).
const RgbPicture kPicture = makePhotoPicture(100, 80, 3);

// On black: an L (a bar along the top and one down the left), a block
// that overlaps the L's bounding box on its right, a square apart, a speck.
const RgbPicture kObjects = objects(100, 80,
                                    {{10, 10, 20, 3, 255, 0, 0},
                                     {10, 10, 3, 15, 255, 0, 0},
                                     {26, 20, 6, 3, 0, 255, 0},
                                     {40, 12, 10, 10, 0, 0, 255},
                                     {60, 60, 1, 1, 255, 255, 255}});

std::vector<int> box(const EditorState& s) { return {s.boxX, s.boxY, s.boxWidth, s.boxHeight}; }
std::vector<int> pictureBox(int x, int y, int w, int h) { return {270 + x, 200 + y, w, h}; }

void tap(int vk) {
    headless::keyDown(vk);
    headless::keyUp(vk);
}

// What happens after each frame: frame 0 is the first one presented.
struct Case {
    const char* name;
    const RgbPicture* picture;
    std::function<void(int frame)> afterFrame;
    int frames;
    std::vector<int> box;  // the box at the end
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// clang-format off
const Case kCases[] = {
    {"Shift and a short tap of Right", &kPicture,
     [](int f) { if (f == 0) holdKey(VK_SHIFT), tap(VK_RIGHT); }, 3, {296, 220, 50, 40}},
    {"Shift and Right held for 20 frames", &kPicture,
     [](int f) {
         if (f == 0) holdKey(VK_SHIFT), holdKey(VK_RIGHT);
         if (f == 20) releaseKey(VK_RIGHT);
     },
     22, {296, 220, 50, 40}},
    {"Shift and Right held for a second repeat 20 times a second after 400 ms", &kPicture,
     [](int f) {
         if (f == 0) holdKey(VK_SHIFT), holdKey(VK_RIGHT);
         if (f == 1) headless::advanceClock(1000 - 16);  // press + 13 repeats
         if (f == 2) releaseKey(VK_RIGHT);
     },
     4, {309, 220, 50, 40}},
    {"Shift with Page Down, End, Delete: once per press each", &kPicture,
     [](int f) {
         if (f == 0) holdKey(VK_SHIFT), tap(VK_NEXT), tap(VK_NEXT), tap(VK_END), tap(VK_DELETE);
     },
     5, {295, 220, 51, 41}},
    {"Presses without Shift are not spent once it is held", &kPicture,
     [](int f) {
         if (f == 0) tap(VK_RIGHT), tap(VK_RIGHT);
         if (f == 1) holdKey(VK_SHIFT);
     },
     3, {295, 220, 50, 40}},
    {"Ctrl and two taps of Right step by the box's width", &kPicture,
     [](int f) {
         if (f == 0) currentEditor().boxWidth = 20, holdKey(VK_CONTROL), tap(VK_RIGHT), tap(VK_RIGHT);
     },
     3, {335, 220, 20, 40}},
    {"Ctrl and Down at the bottom stop inside the picture", &kPicture,
     [](int f) { if (f == 0) holdKey(VK_CONTROL), tap(VK_DOWN), tap(VK_DOWN); }, 3, {295, 240, 50, 40}},
    {"T shrinks the box to the sprite inside it", &kObjects,
     [](int f) { if (f == 0) currentEditor().boxX = 275, currentEditor().boxY = 205, currentEditor().boxWidth = 30, currentEditor().boxHeight = 25, tap(VK_T); },
     2, pictureBox(10, 10, 22, 15)},
    {"T over black leaves the box", &kObjects,
     [](int f) { if (f == 0) currentEditor().boxX = 340, currentEditor().boxY = 240, currentEditor().boxWidth = 5, currentEditor().boxHeight = 5, tap(VK_T); },
     2, {340, 240, 5, 5}},
    {"G grows a box on the L to the L", &kObjects,
     [](int f) { if (f == 0) currentEditor().boxX = 281, currentEditor().boxY = 220, currentEditor().boxWidth = 1, currentEditor().boxHeight = 1, tap(VK_G); },
     2, pictureBox(10, 10, 20, 15)},
    {"G again takes in the block that now lies inside", &kObjects,
     [](int f) {
         if (f == 0) currentEditor().boxX = 281, currentEditor().boxY = 220, currentEditor().boxWidth = 1, currentEditor().boxHeight = 1, tap(VK_G);
         if (f == 1) tap(VK_G);
     },
     3, pictureBox(10, 10, 22, 15)},
    {"Left drag draws a box from the press point", &kPicture,
     [](int f) {
         if (f == 0) {
             headless::queue(WM_LBUTTONDOWN, 0, pointerParam(300, 210));
             headless::queue(WM_MOUSEMOVE, 0, pointerParam(290, 220));
             headless::queue(WM_MOUSEMOVE, 0, pointerParam(280, 230));
             headless::queue(WM_LBUTTONUP, 0, pointerParam(280, 230));
         }
     },
     2, {280, 210, 21, 21}},
    {"Left drag beyond the picture stops at its edges", &kPicture,
     [](int f) {
         if (f == 0) {
             headless::queue(WM_LBUTTONDOWN, 0, pointerParam(300, 210));
             headless::queue(WM_MOUSEMOVE, 0, pointerParam(10, 470));
             headless::queue(WM_LBUTTONUP, 0, pointerParam(10, 470));
         }
     },
     2, {270, 210, 31, 70}},
    {"A click leaves the box", &kPicture,
     [](int f) {
         if (f == 0) headless::queue(WM_LBUTTONDOWN, 0, pointerParam(300, 210)),
                     headless::queue(WM_LBUTTONUP, 0, pointerParam(300, 210));
     },
     2, {295, 220, 50, 40}},
    {"Right drag moves the box, kept inside the picture", &kPicture,
     [](int f) {
         if (f == 0) headless::queue(WM_RBUTTONDOWN, 0, pointerParam(300, 230));
         if (f == 1) headless::queue(WM_MOUSEMOVE, 0, pointerParam(310, 235));
         if (f == 2) headless::queue(WM_MOUSEMOVE, 0, pointerParam(400, 235)),
                     headless::queue(WM_RBUTTONUP, 0, pointerParam(400, 235));
     },
     4, {320, 225, 50, 40}},
};
// clang-format on

class EditorTools : public testing::TestWithParam<Case> {};

TEST_P(EditorTools, Case) {
    const Case& c = GetParam();
    ScratchFolder folder;
    writePicture("0.pcx", *c.picture);
    std::vector<int> last;
    runProgram(1 + c.frames, [&](int frame) {
        if (frame > 0) last = box(currentEditor());
        c.afterFrame(frame);
    });
    EXPECT_EQ(last, c.box);
}

std::string caseName(const testing::TestParamInfo<Case>& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Editor, EditorTools, testing::ValuesIn(kCases), caseName);

// Shift with F9 switches the form once, however long both are held, and
// without the pause a held F9 makes.
TEST(EditorToolKeys, ShiftF9SwitchesTheFormOnce) {
    ScratchFolder folder;
    writePicture("0.pcx", kPicture);
    uint64_t sleptBefore = 0;
    runProgram(12, [&](int frame) {
        if (frame == 0) sleptBefore = headless::millisecondsSlept(), holdKey(VK_SHIFT), holdKey(VK_F9);
    });
    EXPECT_EQ(currentEditor().runMode, 1);
    EXPECT_EQ(headless::millisecondsSlept(), sleptBefore);
}

// The magnified view of the 50 x 40 box is at 8 times: (50 + 8) x 8 fits
// 640 and (40 + 8) x 8 fits 480, 9 times does not. The view starts at
// picture pixel (10, 10); F5 in it saves what the plain view would.
TEST(EditorZoom, MagnifiesAroundTheBoxAndSavesTheSameSprite) {
    ScratchFolder folder;
    writePicture("0.pcx", kPicture);
    const std::vector<Pixel16> picture = toPixels(kPicture, PixelFormat::Rgb565);
    const auto at = [&](int x, int y) { return picture[std::size_t(y * 100 + x)]; };
    std::vector<uint16_t> plain, zoomed, plainAgain;
    runProgram(6, [&](int frame) {
        if (frame == 1) plain = headless::lastFrame(), tap(VK_Z);
        if (frame == 2) zoomed = headless::lastFrame(), holdKey(VK_F5);
        if (frame == 3) releaseKey(VK_F5), tap(VK_Z);
        if (frame == 4) plainAgain = headless::lastFrame();
    });
    ASSERT_EQ(zoomed.size(), std::size_t(640 * 480));
    const auto shown = [&](int x, int y) { return zoomed[std::size_t(y * 640 + x)]; };
    for (auto [x, y] : {std::pair{43, 59}, {125, 125}, {633, 473}})
        EXPECT_EQ(shown(x, y), at(10 + x / 8, 10 + y / 8)) << x << ", " << y;
    EXPECT_NE(shown(40, 59), at(15, 17)) << "a grid line between picture pixels";
    // The box's magnified top-left is (120, 80); its outline is one pixel
    // outside, black or white.
    for (auto [x, y] : {std::pair{119, 100}, {130, 79}}) {
        const uint16_t p = shown(x, y);
        EXPECT_TRUE(p == 0x0000 || p == 0xFFFF) << x << ", " << y << ": " << p;
    }
    EXPECT_EQ(shown(121, 101), at(25, 22));
    const auto under = [&] {
        std::vector<Pixel16> out;
        for (int r = 0; r < 40; ++r)
            for (int c = 0; c < 50; ++c) out.push_back(at(25 + c, 20 + r));
        return out;
    }();
    EXPECT_EQ(readBytes("0.SPR"), encodeSprite(SpriteForm::Raw, under.data(), 50, 40, PixelFormat::Rgb565));
    EXPECT_EQ(plainAgain, plain) << "leaving the zoom gives the plain frame back";
}

TEST(EditorHelpCard, ShowsTheBoxInPictureCoordinatesAndTheFiles) {
    ScratchFolder folder;
    writePicture("0.pcx", kPicture);
    std::vector<std::string> texts;
    runProgram(4, [&](int frame) {
        if (frame == 0) holdKey(VK_F9), tap(VK_H);  // F9 for one frame: run form
        if (frame == 1) releaseKey(VK_F9);
        if (frame == 2) texts = headless::lastFrameTexts();
    });
    for (const char* line :
         {"Box: x 25, y 20 in the picture, 50 x 40", "Form: run (run-length coded), pixels Rgb565",
          "Picture: 0.PCX (exists)", "Sprite: 0.SPR (not there)",
          "Last message: menu.spr is missing; the panel has no background", "F5", "save the box to N.SPR"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), line), texts.end()) << line;
}

// A last message longer than the card's line goes on over the next line,
// broken at a space, instead of running past the card's edge; one longer
// than three lines ends in "...".
TEST(EditorHelpCard, ALongLastMessageIsBrokenOverTheCardsLines) {
    ScratchFolder folder;
    writePicture("0.pcx", kPicture);
    const std::string longName(230, 'x');
    struct Message {
        std::function<void()> report;
        std::vector<std::string> lines;
    };
    const Message cases[] = {
        {[] { tap(VK_U); },
         {"Last message: nothing to undo: F5 has not replaced a sprite file since the", "  editor started"}},
        {[&] { reportProblem("cannot read " + longName); },
         {"Last message: cannot read", "  " + longName.substr(0, 78), "  " + longName.substr(78, 75) + "..."}},
    };
    for (const Message& c : cases) {
        std::vector<std::string> texts;
        runProgram(3, [&](int frame) {
            if (frame == 0) c.report(), tap(VK_H);
            if (frame == 1) texts = headless::lastFrameTexts();
        });
        for (const std::string& line : c.lines)
            EXPECT_NE(std::find(texts.begin(), texts.end(), line), texts.end()) << line;
        for (const std::string& text : texts) EXPECT_LE(text.size(), 80u) << text;
    }
}

// The pointer shows only once the mouse moves, and hides again after 1.5 s
// at rest.
TEST(EditorMouse, ThePointerShowsWhileTheMouseIsUsed) {
    ScratchFolder folder;
    writePicture("0.pcx", kPicture);
    std::vector<bool> hidden;
    runProgram(6, [&](int frame) {
        hidden.push_back(headless::cursorHidden());
        if (frame == 0) headless::queue(WM_MOUSEMOVE, 0, pointerParam(5, 5));  // where it lay at start
        if (frame == 1) headless::queue(WM_MOUSEMOVE, 0, pointerParam(9, 5));  // moved
        if (frame == 3) headless::advanceClock(1500);
    });
    EXPECT_EQ(hidden, (std::vector<bool>{true, true, false, false, true, true}));
}

// Without 0.pcx one line names the folder and the file looked for, and
// the help card says the same; F6 on a missing sprite says so once.
TEST(EditorStart, SaysWhyThereIsNoPictureAndWhenASpriteIsMissing) {
    ScratchFolder folder;
    std::vector<std::string> texts;
    testing::internal::CaptureStderr();
    runProgram(6, [&](int frame) {
        if (frame == 0) tap(VK_H), holdKey(VK_F6);
        if (frame == 3) texts = headless::lastFrameTexts(), releaseKey(VK_F6);
    });
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string start = "no picture shown: " + folder.path() + " has no readable 0.pcx";
    EXPECT_NE(err.find("sprcut: " + start), std::string::npos) << err;
    const std::string missing = "sprcut: 0.SPR: no such sprite file\n";
    EXPECT_NE(err.find(missing), std::string::npos) << err;
    EXPECT_EQ(err.find(missing), err.rfind(missing)) << "once, though F6 was held for three frames";
    const std::string card = "No picture shown: " + folder.path() + " has no readable 0.pcx";
    bool cardSaysIt = false;
    for (const std::string& text : texts) cardSaysIt |= text.find(card) == 0;
    EXPECT_TRUE(cardSaysIt) << testing::PrintToString(texts);
}

}  // namespace
