#pragma once
// Control of the headless backend, for tests: a scripted message queue, a
// fake clock, and every presented frame handed to the test.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace headless {

enum class ScreenLayout { Rgb555, Rgb565 };

struct Options {
    ScreenLayout layout = ScreenLayout::Rgb565;
    bool windowFails = false;
    bool screenFails = false;
    // Queue WM_ACTIVATEAPP(1) when the window is shown, as a desktop does
    // for a new foreground window.
    bool activateOnShow = true;
    // A run that presents more frames than this, or waits with nothing left
    // to deliver, is ended with WM_QUIT(kStuck) so a test cannot hang.
    int frameLimit = 10000;
};

constexpr int kStuck = 99;

// Back to the state of a new process, with these options.
void reset(const Options& options = {});

void queue(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
void keyDown(int virtualKey);
void keyUp(int virtualKey);

// Called after every present with the frame's number (from 0) and pixels.
void onFrame(std::function<void(int frame, const uint16_t* pixels)> callback);
// Called when the program waits with an empty queue; it may queue messages.
void onWait(std::function<void()> callback);

int framesPresented();
// The texts drawn into the last frame presented, in drawing order.
const std::vector<std::string>& lastFrameTexts();
const std::vector<uint16_t>& lastFrame();
// What the program asked for so far.
uint64_t millisecondsSlept();
// The clock (tickMs) runs with each sleep and 16 ms with each present; this
// moves it on as time passing between frames would.
void advanceClock(uint32_t milliseconds);
bool cursorHidden();
bool windowExists();
// Every message in the order the window procedure received it.
const std::vector<platform::Message>& dispatched();

// The fake font: each byte is an 8 x 16 cell whose ink is the outline of a
// rectangle from (1, 2) to (6, 13); spaces have no ink.
constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;

}  // namespace headless
