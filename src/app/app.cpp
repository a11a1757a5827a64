/*
 * Carries the program from a clean state to its exit code. WinMain sets up the window and display
 * before it starts the editor, then stays in messageLoop, which hands messages to windowProcedure
 * through the platform. The two share appActive: the procedure sets it on activation, and the loop
 * reads it to choose between drawing and sleeping.
 */
#include "app/app.h"

#include <cstdio>
#include <string>

#include "display/display.h"
#include "editor/editor_state.h"
#include "editor/frame.h"
#include "editor/key_steps.h"
#include "editor/mouse.h"
#include "editor/startup.h"
#include "formats/file_io.h"
#include "platform/platform.h"

const char* const kWindowCaption = "MAROVEL 16-Bit Image";
int32_t appActive = 0;

void resetProgramState() {
    appActive = 0;
    platform::resetPlatform();
    resetEditor();
    resetDisplay();
    forgetSweptFolders();
}

intptr_t windowProcedure(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    using namespace platform;
    switch (message) {
        case WM_ACTIVATEAPP: appActive = static_cast<int32_t>(wParam); break;
        case WM_SETCURSOR:
            // Hidden, unless the mouse is in use.
            if (!pointerShown()) hideCursor();
            // Answered here, without defWindowProc, which would otherwise set a cursor of its own.
            return 1;
        case WM_KEYDOWN:
            // WM_CLOSE has no case here, so it goes to defWindowProc like a close of the window;
            // the WM_DESTROY that follows posts the quit message.
            if (wParam == VK_ESCAPE) postMessage(WM_CLOSE, 0, 0);
            // A held key repeats with kKeyWasDown set, so one press is noted once.
            if ((lParam & kKeyWasDown) == 0) notePress(static_cast<int>(wParam), tickMs());
            break;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP: mouseMessage(message, lParam, tickMs()); break;
        case WM_MOUSEWHEEL:
            // The cast through intptr_t keeps the sign of wParam. A negative key state means the
            // key is down.
            mouseWheel(static_cast<int>(static_cast<intptr_t>(wParam)), getKeyState(VK_SHIFT) < 0);
            break;
        case WM_DESTROY: postQuitMessage(0); break;
        default: break;
    }
    return defWindowProc(message, wParam, lParam);
}

int initApplication(int, std::string& error) {
    std::string reason;
    if (!platform::createWindow(kWindowCaption, windowProcedure, reason)) {
        error = "cannot create the window: " + reason;
        return 0;
    }
    platform::showWindow();
    if (!openDisplay(reason)) {
        error = "cannot open the display: " + reason;
        return 0;
    }
    return 1;
}

int messageLoop() {
    platform::Message message;
    for (;;) {
        if (platform::peekMessage(message)) {
            // False means the quit message, whose wParam is the code given to postQuitMessage.
            if (!platform::getMessage(message)) return static_cast<int>(message.wParam);
            platform::translateMessage(message);
            platform::dispatchMessage(message);
        } else if (appActive != 0) {
            runFrame();
        } else {
            platform::waitMessage();
        }
    }
}

int WinMain(int showCommand) {
    resetProgramState();
    std::string error;
    if (initApplication(showCommand, error) == 0) {
        std::fprintf(stderr, "sprcut: %s\n", error.c_str());
        return 1;
    }
    startEditor();
    return messageLoop();
}
