// The window and its events on SDL2: one borderless desktop-fullscreen
// window; SDL events become the platform's window messages.
#include <SDL.h>

#include "platform/common/message_queue.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/video_start.h"

namespace platform {
namespace {

struct Window {
    SDL_Window* handle = nullptr;
    bool forGpuRenderer = false;
};
Window theWindow;

// SDL keys to virtual-key codes; keys the program never asks about are
// not passed on.
int virtualKeyOf(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE: return VK_ESCAPE;
        case SDLK_PAGEDOWN: return VK_NEXT;
        case SDLK_END: return VK_END;
        case SDLK_HOME: return VK_HOME;
        case SDLK_LEFT: return VK_LEFT;
        case SDLK_UP: return VK_UP;
        case SDLK_RIGHT: return VK_RIGHT;
        case SDLK_DOWN: return VK_DOWN;
        case SDLK_DELETE: return VK_DELETE;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return VK_SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return VK_CONTROL;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return VK_RETURN;
        case SDLK_BACKSPACE: return VK_BACK;
        case SDLK_TAB: return VK_TAB;
        case SDLK_MINUS: return VK_OEM_MINUS;
        case SDLK_EQUALS:
        case SDLK_PLUS: return VK_OEM_PLUS;
        case SDLK_PERIOD: return VK_OEM_PERIOD;
        case SDLK_KP_PLUS: return VK_ADD;
        case SDLK_KP_MINUS: return VK_SUBTRACT;
        default: break;
    }
    // Letters and digits, for names: the codes are their upper-case ASCII.
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + static_cast<int>(key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + static_cast<int>(key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F10) return VK_F1 + static_cast<int>(key - SDLK_F1);
    return 0;
}

void translateEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: detail::enqueue(Message{WM_CLOSE, 0, 0}); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (const int vk = virtualKeyOf(event.key.keysym.sym); vk != 0)
                detail::enqueue(Message{event.type == SDL_KEYDOWN ? WM_KEYDOWN : WM_KEYUP, static_cast<uintptr_t>(vk),
                                        event.key.repeat != 0 ? kKeyWasDown : 0});
            break;
        case SDL_MOUSEMOTION:
            detail::enqueue(Message{WM_SETCURSOR, 0, 0});
            detail::enqueue(Message{WM_MOUSEMOVE, 0, sdl::pointerInFrame(event.motion.x, event.motion.y)});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool press = event.type == SDL_MOUSEBUTTONDOWN;
            const intptr_t at = sdl::pointerInFrame(event.button.x, event.button.y);
            if (event.button.button == SDL_BUTTON_LEFT)
                detail::enqueue(Message{press ? WM_LBUTTONDOWN : WM_LBUTTONUP, 0, at});
            else if (event.button.button == SDL_BUTTON_RIGHT)
                detail::enqueue(Message{press ? WM_RBUTTONDOWN : WM_RBUTTONUP, 0, at});
            break;
        }
        case SDL_MOUSEWHEEL:
            if (event.wheel.y != 0) {
                const int turn = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
                detail::enqueue(Message{WM_MOUSEWHEEL, static_cast<uintptr_t>(static_cast<intptr_t>(turn) * 120), 0});
            }
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                detail::enqueue(Message{WM_ACTIVATEAPP, 1, 0});
            else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                detail::enqueue(Message{WM_ACTIVATEAPP, 0, 0});
            else if (event.window.event == SDL_WINDOWEVENT_ENTER)
                detail::enqueue(Message{WM_SETCURSOR, 0, 0});
            else if (event.window.event == SDL_WINDOWEVENT_EXPOSED)
                sdl::screenNeedsRedraw(false);
            else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                sdl::screenNeedsRedraw(true);
            break;
        default: break;
    }
}

}  // namespace

namespace sdl {
SDL_Window* window() { return theWindow.handle; }
bool windowIsForGpuRenderer() { return theWindow.forGpuRenderer; }
}  // namespace sdl

namespace detail {

void pumpEvents(bool block) {
    SDL_Event event;
    if (block) {
        while (queueEmpty()) {
            if (SDL_WaitEvent(&event) == 0) {
                // The event system broke down; there is nothing left to wait for.
                enqueue(Message{WM_CLOSE, 0, 0});
                return;
            }
            translateEvent(event);
        }
    }
    while (SDL_PollEvent(&event) != 0) translateEvent(event);
}

void backendDestroyWindow() {
    if (theWindow.handle != nullptr) SDL_DestroyWindow(theWindow.handle);
    theWindow = Window{};
}

}  // namespace detail

void resetPlatform() {
    sdl::releaseScreen();
    sdl::releaseText();
    detail::backendDestroyWindow();
    detail::resetMessageQueue();
}

bool createWindow(const char* caption, WindowProcedure procedure, std::string& error) {
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // A click that comes with the focus (SDL reads both in one go when the
    // program was busy) is a click, not only a way to focus the window.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (!sdl::startVideo(error)) return false;
    // The way to the screen is chosen now: a window made without OpenGL
    // would be made anew by SDL for an OpenGL renderer.
    theWindow.forGpuRenderer = sdl::useGpuRenderer();
    // As wide and as high as the desktop, from its top-left corner; without a
    // window manager the fullscreen flag alone would keep the asked-for size.
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
        error = SDL_GetError();
        return false;
    }
    const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP |
                         SDL_WINDOW_ALWAYS_ON_TOP | (theWindow.forGpuRenderer ? Uint32{SDL_WINDOW_OPENGL} : Uint32{0});
    theWindow.handle = SDL_CreateWindow(caption, 0, 0, desktop.w, desktop.h, flags);
    if (theWindow.handle == nullptr) {
        error = SDL_GetError();
        return false;
    }
    detail::setWindowProcedure(procedure);
    return true;
}

void showWindow() {
    SDL_ShowWindow(theWindow.handle);
    SDL_RaiseWindow(theWindow.handle);
    // Without a window manager no focus event may ever come; a window that
    // already holds the keyboard counts as the active one.
    SDL_PumpEvents();
    if ((SDL_GetWindowFlags(theWindow.handle) & SDL_WINDOW_INPUT_FOCUS) != 0)
        detail::enqueue(Message{WM_ACTIVATEAPP, 1, 0});
    detail::enqueue(Message{WM_SETCURSOR, 0, 0});
}

void hideCursor() { SDL_ShowCursor(SDL_DISABLE); }
void showCursor() { SDL_ShowCursor(SDL_ENABLE); }

void sleepMs(uint32_t milliseconds) { SDL_Delay(milliseconds); }
uint32_t tickMs() { return SDL_GetTicks(); }

}  // namespace platform
