// The window and its messages on Win32: one borderless popup over the
// primary monitor, above the others. The real message loop runs here; the
// messages the program reads are the window's own (the platform keeps
// Windows' numbers, which <windows.h>'s macros also give), passed on to the shared
// queue that getMessage and getKeyState answer from.
#include "platform/common/message_queue.h"
#include "platform/win32/win32_window.h"
// clang-format off
#include <windows.h>
// clang-format on

#include <string>

namespace platform {
namespace {

struct Window {
    HWND handle = nullptr;
    bool cursorShown = true;
    LARGE_INTEGER startCount{}, countsPerSecond{};
};
Window theWindow;

// The keys the program asks about; the rest are not passed on. Windows'
// own virtual-key numbers are the platform's.
bool keyIsUsed(WPARAM key) {
    switch (key) {
        case VK_ESCAPE:
        case VK_NEXT:
        case VK_END:
        case VK_HOME:
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
        case VK_DELETE:
        case VK_SHIFT:
        case VK_CONTROL:
        case VK_RETURN:
        case VK_BACK:
        case VK_TAB:
        case VK_OEM_MINUS:
        case VK_OEM_PLUS:
        case VK_OEM_PERIOD:
        case VK_ADD:
        case VK_SUBTRACT: return true;
        // Letters and digits, for names.
        default: return (key >= VK_F1 && key <= VK_F10) || (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
    }
}

void enqueueMouse(uint32_t message, LPARAM lParam) {
    const int x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
    detail::enqueue(Message{message, 0, win32::pointerInFrame(x, y)});
}

LRESULT CALLBACK windowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:  // F10 comes this way, as would Alt with a key
        case WM_SYSKEYUP: {
            const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
            if (keyIsUsed(wParam))
                detail::enqueue(Message{static_cast<uint32_t>(down ? WM_KEYDOWN : WM_KEYUP), wParam,
                                        (lParam & kKeyWasDown) != 0 ? kKeyWasDown : 0});
            // F10 would otherwise open the (absent) window menu.
            if (wParam == VK_F10) return 0;
            break;
        }
        case WM_MOUSEMOVE:
            detail::enqueue(Message{WM_SETCURSOR, 0, 0});
            enqueueMouse(WM_MOUSEMOVE, lParam);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            // Positions outside the window keep coming while a button is held.
            SetCapture(hwnd);
            enqueueMouse(message, lParam);
            return 0;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            if ((wParam & (MK_LBUTTON | MK_RBUTTON)) == 0) ReleaseCapture();
            enqueueMouse(message, lParam);
            return 0;
        case WM_MOUSEWHEEL:
            detail::enqueue(Message{WM_MOUSEWHEEL,
                                    static_cast<uintptr_t>(static_cast<intptr_t>(GET_WHEEL_DELTA_WPARAM(wParam))), 0});
            return 0;
        case WM_ACTIVATEAPP: detail::enqueue(Message{WM_ACTIVATEAPP, wParam != 0 ? 1u : 0u, 0}); break;
        case WM_SETCURSOR:
            if (LOWORD(lParam) == HTCLIENT) {
                SetCursor(theWindow.cursorShown ? LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)) : nullptr);
                return TRUE;
            }
            break;
        case WM_CLOSE: detail::enqueue(Message{WM_CLOSE, 0, 0}); return 0;
        case WM_ERASEBKGND: return 1;  // the next present paints it all
        case WM_PAINT: {
            PAINTSTRUCT paint;
            BeginPaint(hwnd, &paint);
            EndPaint(hwnd, &paint);
            win32::screenNeedsRedraw();
            return 0;
        }
        case WM_SIZE: win32::screenNeedsRedraw(); break;
        default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void dispatchWaiting() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            detail::enqueue(Message{WM_CLOSE, 0, 0});
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace

namespace win32 {
HWND__* window() { return theWindow.handle; }
}  // namespace win32

namespace detail {

void pumpEvents(bool block) {
    dispatchWaiting();
    // WaitMessage sleeps until the thread's queue gets something new.
    while (block && queueEmpty()) {
        if (!WaitMessage()) {
            enqueue(Message{WM_CLOSE, 0, 0});
            return;
        }
        dispatchWaiting();
    }
}

void backendDestroyWindow() {
    if (theWindow.handle != nullptr) DestroyWindow(theWindow.handle);
    theWindow = Window{};
}

}  // namespace detail

void resetPlatform() {
    win32::releaseScreen();
    win32::releaseText();
    detail::backendDestroyWindow();
    detail::resetMessageQueue();
}

bool createWindow(const char* caption, WindowProcedure procedure, std::string& error) {
    QueryPerformanceFrequency(&theWindow.countsPerSecond);
    QueryPerformanceCounter(&theWindow.startCount);
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = L"sprcut";
    if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        error = "cannot register the window class (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    // The caption is ASCII; code page 949 keeps ASCII as it is.
    wchar_t wideCaption[256] = {};
    MultiByteToWideChar(949, 0, caption, -1, wideCaption, 255);
    theWindow.handle =
        CreateWindowExW(WS_EX_TOPMOST, L"sprcut", wideCaption, WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                        GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, instance, nullptr);
    if (theWindow.handle == nullptr) {
        error = "cannot create the window (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    detail::setWindowProcedure(procedure);
    return true;
}

void showWindow() {
    ShowWindow(theWindow.handle, SW_SHOW);
    SetForegroundWindow(theWindow.handle);
    SetFocus(theWindow.handle);
    UpdateWindow(theWindow.handle);
    dispatchWaiting();
    if (GetForegroundWindow() == theWindow.handle) detail::enqueue(Message{WM_ACTIVATEAPP, 1, 0});
    detail::enqueue(Message{WM_SETCURSOR, 0, 0});
}

void hideCursor() {
    theWindow.cursorShown = false;
    SetCursor(nullptr);
}
void showCursor() {
    theWindow.cursorShown = true;
    SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
}

void sleepMs(uint32_t milliseconds) { Sleep(milliseconds); }
uint32_t tickMs() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    if (theWindow.countsPerSecond.QuadPart == 0) return 0;
    return static_cast<uint32_t>((now.QuadPart - theWindow.startCount.QuadPart) * 1000 /
                                 theWindow.countsPerSecond.QuadPart);
}

}  // namespace platform
