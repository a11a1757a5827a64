#pragma once
// The program's entry, its window procedure and its message loop.
#include <cstdint>
#include <string>

// The window's class name and caption.
extern const char* const kWindowCaption;

// Non-zero while the application is the active one.
extern int32_t appActive;

// Everything the program keeps back to its value at start: the platform
// (window, screen, text, message queue), the editor, the display, the
// folders swept of temporaries and appActive. WinMain calls it first, so the
// entry can run more than once in one process; tests call it to start
// afresh. The editor's settings, set from the command line before the
// entry, are kept.
void resetProgramState();

// Starts the program and runs it until the window is closed. Returns 0
// after Escape or a close, 1 when the window or the screen cannot be had
// (with the reason on stderr).
int WinMain(int showCommand);

// Creates and shows the window and opens the display. 0 on failure, with
// what failed and why in `error`.
int initApplication(int showCommand, std::string& error);

intptr_t windowProcedure(uint32_t message, uintptr_t wParam, intptr_t lParam);

// One message per turn; a frame only when no message waits and the
// application is active; otherwise wait for a message.
int messageLoop();
