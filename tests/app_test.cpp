#include "app/app.h"

#include <gtest/gtest.h>

#include <vector>

#include "program_run.h"
#include "scratch_folder.h"

namespace {

using namespace platform;

std::vector<uint32_t> messageNumbers() {
    std::vector<uint32_t> numbers;
    for (const Message& m : headless::dispatched()) numbers.push_back(m.message);
    return numbers;
}

TEST(App, EscapeEndsTheLoopWithZeroThroughCloseDestroyAndQuit) {
    ScratchFolder folder;
    EXPECT_EQ(runProgram(3), 0);
    EXPECT_FALSE(headless::windowExists());
    const auto numbers = messageNumbers();
    ASSERT_GE(numbers.size(), 3u);
    EXPECT_EQ(std::vector<uint32_t>(numbers.end() - 3, numbers.end()),
              (std::vector<uint32_t>{WM_KEYDOWN, WM_CLOSE, WM_DESTROY}));
    EXPECT_EQ(headless::framesPresented(), 3);
}

TEST(App, OtherKeysChangeNothingInTheWindowProcedure) {
    ScratchFolder folder;
    runProgram(4, [](int frame) {
        if (frame == 0)
            for (int vk : {int('A'), VK_F1, 0x0D}) headless::keyDown(vk);
    });
    // The loop went on to frame 4; nothing but Escape closed the window.
    EXPECT_EQ(headless::framesPresented(), 4);
    int closes = 0;
    for (uint32_t n : messageNumbers()) closes += n == WM_CLOSE;
    EXPECT_EQ(closes, 1);
}

TEST(App, NoFrameWhileInactiveAndFramesAgainAfterActivation) {
    ScratchFolder folder;
    headless::Options options;
    options.activateOnShow = false;
    int waits = 0;
    std::vector<int> framesAtWait;
    headless::reset(options);
    headless::onWait([&] {
        framesAtWait.push_back(headless::framesPresented());
        if (++waits == 1)
            headless::queue(WM_ACTIVATEAPP, 1);  // first wait: nothing ran yet
        else
            headless::keyDown(VK_ESCAPE);  // second wait: after switching away
    });
    headless::onFrame([](int frame, const uint16_t*) {
        if (frame == 2) headless::queue(WM_ACTIVATEAPP, 0);
    });
    EXPECT_EQ(WinMain(1), 0);
    EXPECT_EQ(framesAtWait, (std::vector<int>{0, 3}));
    EXPECT_EQ(headless::framesPresented(), 3);
}

TEST(App, WaitingMessagesAlwaysGoBeforeAFrame) {
    ScratchFolder folder;
    std::size_t dispatchedAtFrame2 = 0, dispatchedAtFrame1 = 0;
    runProgram(3, [&](int frame) {
        if (frame == 0)
            for (int i = 0; i < 5; ++i) headless::queue(0x0400 + uint32_t(i));  // messages nobody handles
        if (frame == 1) dispatchedAtFrame1 = headless::dispatched().size();
        if (frame == 2) dispatchedAtFrame2 = headless::dispatched().size();
    });
    const auto numbers = messageNumbers();
    // All five were handled before frame 1 ran, and nothing came after them.
    ASSERT_GE(dispatchedAtFrame1, 5u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(numbers[dispatchedAtFrame1 - 5 + i], 0x0400 + i);
    EXPECT_EQ(dispatchedAtFrame2, dispatchedAtFrame1);
}

TEST(App, TheCursorIsHiddenOverTheWindow) {
    ScratchFolder folder;
    runProgram(1);
    EXPECT_TRUE(headless::cursorHidden());
}

// The entry run again in one process starts as a new process does: the
// key still held when the first run ended, its box and its frames are
// gone, so the same keys show the same frames.
TEST(App, ASecondRunInOneProcessStartsAfresh) {
    ScratchFolder folder;
    writePicture("0.pcx", makeObjectsPicture(200, 150, 3));
    constexpr int kFrames = 6;
    std::vector<std::vector<uint16_t>> frames[2];
    // Right is pressed after the first frame and never let go.
    const auto record = [&frames](int run, int frame) {
        frames[run].push_back(headless::lastFrame());
        if (frame == 0) headless::keyDown(VK_RIGHT);
    };
    runProgram(kFrames, [&](int frame) { record(0, frame); });
    ASSERT_LT(getKeyState(VK_RIGHT), 0) << "the first run should end with Right held";
    // Again, without the harness's reset: only the program's own.
    const int first = headless::framesPresented();
    headless::onFrame([&](int frame, const uint16_t*) {
        record(1, frame - first);
        if (frame - first + 1 == kFrames) headless::keyDown(VK_ESCAPE);
    });
    EXPECT_EQ(WinMain(1), 0);
    ASSERT_EQ(frames[1].size(), frames[0].size());
    for (std::size_t i = 0; i < frames[0].size(); ++i) EXPECT_TRUE(frames[1][i] == frames[0][i]) << "frame " << i;
}

TEST(App, FailuresToStartExitWithOneAndRunNoFrame) {
    ScratchFolder folder;
    for (bool windowFails : {true, false}) {
        headless::Options options;
        options.windowFails = windowFails;
        options.screenFails = !windowFails;
        testing::internal::CaptureStderr();
        EXPECT_EQ(runProgram(1, {}, options), 1);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(windowFails ? "cannot create the window: no display" : "cannot open the display: no screen"),
                  std::string::npos)
            << err;
        EXPECT_EQ(headless::framesPresented(), 0);
    }
}

}  // namespace
