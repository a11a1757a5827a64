#pragma once
// Runs the whole program, entry and message loop, on the headless backend.
#include <functional>

#include "formats/pixel_format.h"
#include "platform/headless/headless.h"

// Runs WinMain until `frames` frames have been presented, then presses
// Escape. afterFrame(n) runs after frame n was presented and may queue
// messages or look at the state; what it changes acts from frame n + 1.
// Returns the exit code.
int runProgram(int frames, const std::function<void(int frame)>& afterFrame = {},
               const headless::Options& options = {});

// Holds a key from the next frame on, or lets it go.
void holdKey(int virtualKey);
void releaseKey(int virtualKey);

// Pixel (x, y) of the last frame presented.
uint16_t shownPixel(int x, int y);

// For tests that call editor operations directly: the state of a new
// process with the headless screen open and the pixel layout set.
void startEditorWithoutLoop(PixelFormat format = PixelFormat::Rgb565);
