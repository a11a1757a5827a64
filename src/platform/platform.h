#pragma once
// The platform layer: everything the program needs from the window system
// and the screen, in the shape of the window-message platform it was made
// for. Exactly one backend is linked into each executable: platform/sdl for
// the real program, platform/headless for tests. Nothing outside platform/
// knows which.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/limits.h"

namespace platform {

// Window messages, with the platform's own numbers.
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
constexpr uint32_t WM_SETCURSOR = 0x0020;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
// wParam: the wheel's turn, positive away from the user, 120 a notch.
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;

// WM_KEYDOWN's lParam has this bit set when the key was already down: a
// repeat, not a press.
constexpr intptr_t kKeyWasDown = intptr_t{1} << 30;

// Mouse messages carry the pointer in frame pixels (0..639, 0..479, or
// beyond while a button holds the pointer outside the frame): x in the low
// 16 bits of lParam, y in the next 16, each signed.
constexpr intptr_t pointerParam(int x, int y) {
    return static_cast<intptr_t>(static_cast<uint16_t>(x) | (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
}
constexpr int pointerX(intptr_t lParam) { return static_cast<int16_t>(lParam & 0xFFFF); }
constexpr int pointerY(intptr_t lParam) { return static_cast<int16_t>((lParam >> 16) & 0xFFFF); }

// Virtual-key codes of the keys the program uses. Letters and digits are
// their upper-case ASCII codes ('A' is 0x41), every one passed on, for
// typing names.
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_A = 0x41;
constexpr int VK_C = 0x43;
constexpr int VK_G = 0x47;
constexpr int VK_H = 0x48;
constexpr int VK_N = 0x4E;
constexpr int VK_O = 0x4F;
constexpr int VK_P = 0x50;
constexpr int VK_T = 0x54;
constexpr int VK_U = 0x55;
constexpr int VK_W = 0x57;
constexpr int VK_Z = 0x5A;
constexpr int VK_ADD = 0x6B;       // the keypad's +
constexpr int VK_SUBTRACT = 0x6D;  // the keypad's -
constexpr int VK_F1 = 0x70;
constexpr int VK_F2 = 0x71;
constexpr int VK_F3 = 0x72;
constexpr int VK_F4 = 0x73;
constexpr int VK_F5 = 0x74;
constexpr int VK_F6 = 0x75;
constexpr int VK_F7 = 0x76;
constexpr int VK_F8 = 0x77;
constexpr int VK_F9 = 0x78;
constexpr int VK_F10 = 0x79;
constexpr int VK_OEM_PLUS = 0xBB;   // = and +
constexpr int VK_OEM_MINUS = 0xBD;  // - and _
constexpr int VK_OEM_PERIOD = 0xBE;

struct Message {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// The program's window procedure, called by dispatchMessage and by
// destroyWindow (WM_DESTROY).
using WindowProcedure = intptr_t (*)(uint32_t message, uintptr_t wParam, intptr_t lParam);

// --- The platform's state ----------------------------------------------------
// Back to the state of a new process: the window, its screen and its text
// released and their records rebuilt; no message queued, every key up, no
// window procedure. Part of the program's one reset.
void resetPlatform();

// --- Window -----------------------------------------------------------------
// Creates the one borderless window covering the screen, above all others,
// still hidden. False with the reason when it cannot be made.
bool createWindow(const char* caption, WindowProcedure procedure, std::string& error);
// Shows the window; once it is the active one, WM_ACTIVATEAPP(1) is queued.
void showWindow();
// Destroys the window; the window procedure receives WM_DESTROY at once.
void destroyWindow();
// Hides the pointer while it is over the window, or shows it again.
void hideCursor();
void showCursor();

// --- Message queue ------------------------------------------------------------
// True when a message waits; it stays in the queue.
bool peekMessage(Message& message);
// Takes the next message, waiting for one; false when it is WM_QUIT. Key
// messages taken here update the table that getKeyState answers from.
bool getMessage(Message& message);
void translateMessage(const Message& message);
intptr_t dispatchMessage(const Message& message);
void postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
void postQuitMessage(int exitCode);
// Blocks until a message waits; costs no processor time meanwhile.
void waitMessage();
// The default handling: WM_CLOSE destroys the window, all else returns 0.
intptr_t defWindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam);

// The key's state as the messages taken so far left it: the high bit (a
// negative value) while it is down.
int16_t getKeyState(int virtualKey);

// --- Time ---------------------------------------------------------------------
void sleepMs(uint32_t milliseconds);
// Milliseconds since the program started.
uint32_t tickMs();

// --- Screen -------------------------------------------------------------------

// Takes the screen over at 640 x 480 in the display's 16-bit layout.
bool openScreen(std::string& error);
// Writes (r, g, b) at (x, y) of a 640-pixel-wide 16-bit surface in the
// display's own layout, the way the system's drawing library would; the
// only way the program learns that layout.
void setPixelRgb(uint16_t* surface, int x, int y, uint8_t r, uint8_t g, uint8_t b);
// What the caller knows of a frame it presents.
enum class FrameContent {
    Drawn,            // drawn to since this buffer was last presented
    AsLastPresented,  // untouched: what this buffer held when it was last presented
    SameAsShown,      // untouched, and equal to the frame on the screen
};
// Shows a 640 x 480 frame, waiting for the display's refresh. A frame known
// to be the one shown is neither compared nor sent. True when the screen
// changed.
bool presentFrame(const uint16_t* pixels, FrameContent content);

// --- Text ---------------------------------------------------------------------
// One byte a pixel of coverage, 0 (background) or 255 (ink).
struct TextMask {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage;
};
// Renders text given as code page 949 bytes (ASCII in its single-byte range)
// in a font that shows Hangul. An empty text gives an empty mask. The mask
// stays valid until the next call.
const TextMask& rasterizeText(const char* bytes, std::size_t length);

}  // namespace platform
