/*
 * Keeps one first-in, first-out queue of messages, the table of held keys and the window
 * procedure, all in a single object shared by the functions here. The backend's pumpEvents fills
 * the queue, getMessage takes from its front, and dispatchMessage hands a message to the
 * procedure. Nothing is locked, so the functions must not be called from several threads at once.
 */
#include "platform/common/message_queue.h"

#include <array>
#include <deque>

namespace platform {
namespace {

// Messages waiting, the keys held as the messages taken say, and the
// program's window procedure.
struct MessageQueue {
    std::deque<Message> queue;
    std::array<bool, 256> keyDown{};
    WindowProcedure procedure = nullptr;
};
MessageQueue messages;

}  // namespace

namespace detail {

void enqueue(const Message& message) { messages.queue.push_back(message); }
bool queueEmpty() { return messages.queue.empty(); }
// Assigning a fresh object clears the queue, the keys and the procedure together, so a field added
// to the struct is reset too.
void resetMessageQueue() { messages = MessageQueue{}; }
void setWindowProcedure(WindowProcedure p) { messages.procedure = p; }
WindowProcedure windowProcedure() { return messages.procedure; }

}  // namespace detail

bool peekMessage(Message& message) {
    detail::pumpEvents(false);
    if (messages.queue.empty()) return false;
    // This copies the message and leaves the key table alone; the table changes when getMessage
    // takes the message.
    message = messages.queue.front();
    return true;
}

bool getMessage(Message& message) {
    while (messages.queue.empty()) detail::pumpEvents(true);
    message = messages.queue.front();
    messages.queue.pop_front();
    // The table follows messages taken, not messages queued, so a key released while its press
    // still waits reads as down once the press is taken. The range check keeps a wParam of 256 or
    // more from indexing past the table.
    if ((message.message == WM_KEYDOWN || message.message == WM_KEYUP) && message.wParam < messages.keyDown.size())
        messages.keyDown[message.wParam] = message.message == WM_KEYDOWN;
    return message.message != WM_QUIT;
}

void translateMessage(const Message&) {
    // Character messages are not used by the program.
}

intptr_t dispatchMessage(const Message& message) {
    if (messages.procedure == nullptr) return 0;
    return messages.procedure(message.message, message.wParam, message.lParam);
}

void postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    messages.queue.push_back(Message{message, wParam, lParam});
}

// The quit goes to the back of the queue, so messages already waiting are delivered before it.
void postQuitMessage(int exitCode) { messages.queue.push_back(Message{WM_QUIT, static_cast<uintptr_t>(exitCode), 0}); }

void waitMessage() {
    while (messages.queue.empty()) detail::pumpEvents(true);
}

void destroyWindow() {
    detail::backendDestroyWindow();
    // WM_DESTROY is a direct call that bypasses the queue, so the procedure has handled it by the
    // time destroyWindow returns.
    if (messages.procedure != nullptr) messages.procedure(WM_DESTROY, 0, 0);
}

intptr_t defWindowProc(uint32_t message, uintptr_t, intptr_t) {
    if (message == WM_CLOSE) destroyWindow();
    return 0;
}

int16_t getKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey >= static_cast<int>(messages.keyDown.size())) return 0;
    return messages.keyDown[static_cast<std::size_t>(virtualKey)] ? static_cast<int16_t>(INT16_MIN) : 0;
}

}  // namespace platform
