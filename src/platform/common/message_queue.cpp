#include "platform/common/message_queue.h"

#include <array>
#include <deque>

namespace platform {
namespace {

std::deque<Message> queue;
std::array<bool, 256> keyDown{};
WindowProcedure procedure = nullptr;

}  // namespace

namespace detail {

void enqueue(const Message& message) { queue.push_back(message); }
bool queueEmpty() { return queue.empty(); }
void clearQueueAndKeys() {
    queue.clear();
    keyDown.fill(false);
}
void setWindowProcedure(WindowProcedure p) { procedure = p; }
WindowProcedure windowProcedure() { return procedure; }

}  // namespace detail

bool peekMessage(Message& message) {
    detail::pumpEvents(false);
    if (queue.empty()) return false;
    message = queue.front();
    return true;
}

bool getMessage(Message& message) {
    while (queue.empty()) detail::pumpEvents(true);
    message = queue.front();
    queue.pop_front();
    if ((message.message == WM_KEYDOWN || message.message == WM_KEYUP) && message.wParam < keyDown.size())
        keyDown[message.wParam] = message.message == WM_KEYDOWN;
    return message.message != WM_QUIT;
}

void translateMessage(const Message&) {
    // Character messages are not used by the program.
}

intptr_t dispatchMessage(const Message& message) {
    if (procedure == nullptr) return 0;
    return procedure(message.message, message.wParam, message.lParam);
}

void postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    queue.push_back(Message{message, wParam, lParam});
}

void postQuitMessage(int exitCode) { queue.push_back(Message{WM_QUIT, static_cast<uintptr_t>(exitCode), 0}); }

void waitMessage() {
    while (queue.empty()) detail::pumpEvents(true);
}

void destroyWindow() {
    detail::backendDestroyWindow();
    if (procedure != nullptr) procedure(WM_DESTROY, 0, 0);
}

intptr_t defWindowProc(uint32_t message, uintptr_t, intptr_t) {
    if (message == WM_CLOSE) destroyWindow();
    return 0;
}

int16_t getKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey >= static_cast<int>(keyDown.size())) return 0;
    return keyDown[static_cast<std::size_t>(virtualKey)] ? static_cast<int16_t>(INT16_MIN) : 0;
}

}  // namespace platform
