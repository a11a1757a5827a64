// sprcut --large: a picture larger than the screen, the view that follows
// the box, the wheel, C and the overview; F5 saves what sprtool cut gives
// for the box in picture pixels.
#include <gtest/gtest.h>

#include <algorithm>

#include "demo/demo_pictures.h"
#include "editor/editor_state.h"
#include "editor/frame.h"
#include "editor/mouse.h"
#include "editor/overview.h"
#include "editor/picture.h"
#include "editor/picture_view.h"
#include "formats/pcx.h"
#include "formats/sprite_file.h"
#include "program_run.h"
#include "scratch_folder.h"

namespace {

using namespace platform;

// The sprite of the box (x, y, w, h) of the picture, as F5 writes it.
std::vector<uint8_t> spriteOf(const RgbPicture& picture, int x, int y, int w, int h) {
    const std::vector<Pixel16> all = toPixels(picture, PixelFormat::Rgb565);
    std::vector<Pixel16> box;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) box.push_back(all[std::size_t((y + r) * picture.width + x + c)]);
    return encodeSprite(SpriteForm::Raw, box.data(), int16_t(w), int16_t(h), PixelFormat::Rgb565);
}

class LargePicture : public testing::Test {
protected:
    ScratchFolder folder;
    RgbPicture picture = makeLocatedPicture(1500, 1100);
    void SetUp() override {
        editorSettings.largePictures = true;
        writePicture("0.pcx", picture);
    }
    void TearDown() override { editorSettings.largePictures = false; }
    int boxInPictureX() const { return currentEditor().boxX - currentEditor().imageLeft; }
    int boxInPictureY() const { return currentEditor().boxY - currentEditor().imageTop; }
};

void tapKey(int vk) {
    headless::keyDown(vk);
    headless::keyUp(vk);
}

TEST_F(LargePicture, TheViewFollowsTheBoxToTheFarCornerAndF5SavesWhatCutGives) {
    int startX = 0, startY = 0, startW = 0, startH = 0;
    runProgram(40, [&](int frame) {
        if (frame == 0) {
            startX = boxInPictureX(), startY = boxInPictureY(), startW = currentEditor().boxWidth,
            startH = currentEditor().boxHeight;
            holdKey(VK_CONTROL);
        }
        if (frame >= 1 && frame < 20) tapKey(VK_RIGHT), tapKey(VK_DOWN);  // by the box's size a press
        if (frame == 20) releaseKey(VK_CONTROL), holdKey(VK_F5);
        if (frame == 21) releaseKey(VK_F5);
    });
    EXPECT_EQ(startW, 320) << "the box starts a screen's worth at most, half a screen";
    EXPECT_EQ(startH, 240);
    EXPECT_EQ(startX, (1500 - 320) / 2);
    EXPECT_EQ(startY, (1100 - 240) / 2);
    // The box at the picture's far corner, the view with it.
    EXPECT_EQ(boxInPictureX(), 1500 - 320);
    EXPECT_EQ(boxInPictureY(), 1100 - 240);
    EXPECT_EQ(currentEditor().imageLeft, 640 - 1500);
    EXPECT_EQ(currentEditor().imageTop, 480 - 1100);
    EXPECT_EQ(readBytes("0.SPR"), spriteOf(picture, 1500 - 320, 1100 - 240, 320, 240));
    // On the screen, the picture's last pixel is the frame's last.
    EXPECT_EQ(shownPixel(639, 479), toPixels(picture, PixelFormat::Rgb565).back()) << "bottom right of the picture";
}

TEST_F(LargePicture, TheWheelScrollsTheViewAndTheBoxAlongAndCAndTheOverviewMoveTheView) {
    int afterWheelY = 0, afterAcrossX = 0, viewTopBefore = 0;
    int centredX = 0, centredY = 0, centredPictureX = 0, centredPictureY = 0;
    runProgram(12, [&](int frame) {
        if (frame == 0) {
            viewTopBefore = currentEditor().imageTop;
            headless::queue(WM_MOUSEWHEEL, uintptr_t(intptr_t(-240)), 0);  // two notches down
        }
        if (frame == 1) {
            afterWheelY = boxInPictureY();
            holdKey(VK_SHIFT);
            headless::queue(WM_MOUSEWHEEL, uintptr_t(intptr_t(120)), 0);  // one notch left
        }
        if (frame == 2) afterAcrossX = boxInPictureX(), releaseKey(VK_SHIFT), tapKey(VK_C);
        if (frame == 3) {
            centredX = currentEditor().boxX + currentEditor().boxWidth / 2,
            centredY = currentEditor().boxY + currentEditor().boxHeight / 2;
            centredPictureX = boxInPictureX(), centredPictureY = boxInPictureY();
            tapKey(VK_O);
        }
        if (frame == 4) {
            // A click at the overview's top-left corner, the picture's (0, 0):
            // 1500 x 1100 shown 640 x 469, 5 rows below the screen's top.
            const intptr_t corner = intptr_t(5) << 16;
            headless::queue(WM_LBUTTONDOWN, 0, corner);
            headless::queue(WM_LBUTTONUP, 0, corner);
        }
        if (frame == 6) tapKey(VK_O), holdKey(VK_F5);
        if (frame == 7) releaseKey(VK_F5);
    });
    EXPECT_EQ(afterWheelY, (1100 - 240) / 2 + 128) << "two notches of 64 pixels";
    EXPECT_EQ(afterAcrossX, (1500 - 320) / 2 - 64);
    EXPECT_NE(viewTopBefore, 0);
    // C: the box at the screen's centre, at the same place in the picture.
    EXPECT_EQ(centredX, 320);
    EXPECT_EQ(centredY, 240);
    EXPECT_EQ(centredPictureX, afterAcrossX);
    EXPECT_EQ(centredPictureY, afterWheelY);
    // The overview's top-left is the picture's: the view and the box there.
    EXPECT_EQ(currentEditor().view.overview, false);
    EXPECT_EQ(currentEditor().imageLeft, 0);
    EXPECT_EQ(currentEditor().imageTop, 0);
    EXPECT_EQ(boxInPictureX(), 0);
    EXPECT_EQ(boxInPictureY(), 0);
    EXPECT_EQ(readBytes("0.SPR"), spriteOf(picture, 0, 0, 320, 240));
}

// A click on the overview puts the box centred on the picture point
// clicked, kept inside the picture, and the view on it, whatever the view
// was before: from the view the picture opened with, from its corners, and
// from the view an earlier click left. A 2048 x 768 sheet opens as a large
// one without the flag; its overview is 640 x 240 from frame row 120,
// 3.2 picture pixels a shown pixel.
TEST(LargePictureOverview, AClickCentresTheBoxOnThePlaceFromEveryView) {
    ScratchFolder folder;
    startEditorWithoutLoop();
    writePicture("0.pcx", makeLocatedPicture(2048, 768));
    testing::internal::CaptureStderr();
    loadPicture("0.pcx");
    testing::internal::GetCapturedStderr();
    Editor& editor = currentEditor();
    ASSERT_EQ(editor.imageWidth, 2048);
    ASSERT_EQ(editor.boxWidth, 320);
    ASSERT_EQ(editor.boxHeight, 240);
    struct Click {
        int x, y;                // frame pixel on the overview
        int pictureX, pictureY;  // the picture point under it
    };
    const Click clicks[] = {
        {160, 180, 512, 192}, {0, 120, 0, 0}, {639, 359, 2044, 748}, {320, 240, 1024, 384}, {600, 130, 1920, 32},
    };
    struct View {
        const char* what;
        int centreX, centreY;  // picture point brought to the screen's centre first; -1: as opened
    };
    const View views[] = {
        {"as opened", -1, -1}, {"top left", 0, 0}, {"bottom right", 2047, 767}, {"middle", 1024, 384}};
    for (const View& view : views)
        for (const Click& click : clicks) {
            SCOPED_TRACE(testing::Message() << view.what << ", click " << click.x << ", " << click.y);
            loadPicture("0.pcx");
            if (view.centreX >= 0) viewPicturePoint(view.centreX, view.centreY);
            // An earlier click somewhere else, and then this one.
            editor.view.overview = true;
            for (const Click& c : {clicks[(&click - clicks + 2) % 5], click}) {
                mouseMessage(WM_LBUTTONDOWN, intptr_t(c.x | c.y << 16), 0);
                mouseMessage(WM_LBUTTONUP, intptr_t(c.x | c.y << 16), 0);
            }
            const int expectedX = std::clamp(click.pictureX - 160, 0, 2048 - 320);
            const int expectedY = std::clamp(click.pictureY - 120, 0, 768 - 240);
            EXPECT_EQ(editor.boxX - editor.imageLeft, expectedX);
            EXPECT_EQ(editor.boxY - editor.imageTop, expectedY);
            EXPECT_EQ(editor.boxWidth, 320);
            EXPECT_EQ(editor.boxHeight, 240);
            // The place at the screen's centre, as far as the picture's edges let it.
            EXPECT_EQ(editor.imageLeft, std::clamp(320 - click.pictureX, 640 - 2048, 0));
            EXPECT_EQ(editor.imageTop, std::clamp(240 - click.pictureY, 480 - 768, 0));
            editor.view.overview = false;
        }
}

// The panel shows the box in picture pixels for every picture shown as a
// large one: with --large whatever its size, without for a picture of more
// pixels than the screen's buffer holds, which opens without the flag and
// says so on one line. A picture that fits keeps the plain editor's
// screen pixels and says nothing.
TEST(LargePicturePanel, ShowsPictureCoordinatesForEveryLargePicture) {
    struct Case {
        bool large;
        int width, height;
        const char* x;
        const char* y;  // the panel's first two values
        int boxWidth, boxHeight;
        bool saysLarger;  // the line that the picture is larger than the screen
    };
    const Case cases[] = {
        {false, 256, 64, "256", "224", 128, 32, false},    {true, 256, 64, "64", "16", 128, 32, false},
        {false, 700, 400, "145", "140", 350, 200, false},  {true, 700, 400, "190", "100", 320, 200, false},
        {false, 1500, 1100, "590", "430", 320, 240, true}, {true, 1500, 1100, "590", "430", 320, 240, true},
        {false, 641, 480, "160", "120", 320, 240, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.large ? "--large " : "") << c.width << " x " << c.height);
        ScratchFolder folder;
        startEditorWithoutLoop();
        editorSettings.largePictures = c.large;
        writePicture("0.pcx", makeLocatedPicture(c.width, c.height));
        testing::internal::CaptureStderr();
        loadPicture("0.pcx");
        const std::string err = testing::internal::GetCapturedStderr();
        currentEditor().panelVisible = 1;
        runFrame();
        editorSettings.largePictures = false;
        EXPECT_EQ(currentEditor().imageWidth, c.width);
        const auto& texts = headless::lastFrameTexts();
        ASSERT_EQ(texts.size(), 12u);
        EXPECT_EQ(texts[6], c.x);
        EXPECT_EQ(texts[7], c.y);
        EXPECT_EQ(texts[8], std::to_string(c.boxWidth));
        EXPECT_EQ(texts[9], std::to_string(c.boxHeight));
        const std::string line = "0.pcx is " + std::to_string(c.width) + " x " + std::to_string(c.height) +
                                 ", larger than the 640 x 480 screen";
        EXPECT_EQ(err.find(line) != std::string::npos, c.saysLarger) << err;
    }
}

}  // namespace
