/*
 * Drives the headless backend for tests, either through WinMain until a chosen number of frames is
 * shown, or by setting up state and display with no message loop.
 */
#include "program_run.h"

#include "app/app.h"
#include "display/display.h"
#include "editor/editor_state.h"

int runProgram(int frames, const std::function<void(int)>& afterFrame, const headless::Options& options) {
    headless::reset(options);
    headless::onFrame([&](int frame, const uint16_t*) {
        if (afterFrame) afterFrame(frame);
        // Frames count from 0, so with frames = 3 Escape goes down after frame 2.
        if (frame + 1 == frames) headless::keyDown(platform::VK_ESCAPE);
    });
    return WinMain(1);
}

void holdKey(int virtualKey) { headless::keyDown(virtualKey); }
void releaseKey(int virtualKey) { headless::keyUp(virtualKey); }

// Rows are 640 pixels long, so (3, 2) reads index 1283.
uint16_t shownPixel(int x, int y) { return headless::lastFrame().at(static_cast<std::size_t>(y * 640 + x)); }

void startEditorWithoutLoop(PixelFormat format) {
    headless::Options options;
    options.layout = format == PixelFormat::Rgb565 ? headless::ScreenLayout::Rgb565 : headless::ScreenLayout::Rgb555;
    headless::reset(options);
    resetProgramState();
    std::string error;
    openDisplay(error);
    currentEditor().pixelFormat = format;
}
