// sprcut --large: a picture larger than the screen, the view that follows
// the box, the wheel, C and the overview; F5 saves what sprtool cut gives
// for the box in picture pixels.
#include <gtest/gtest.h>

#include "demo/demo_pictures.h"
#include "editor/editor_state.h"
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

}  // namespace
