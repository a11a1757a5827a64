/*
 * Implements the platform layer without a real window or screen and records what the program does
 * with it. Tests put messages in the shared queue and set callbacks; the program's messages pass
 * through a recording procedure, and its frames and texts are kept for the test to read. One
 * global state holds the records, the options and a clock that moves on with sleeps, presents and
 * the test's own calls. A test should call reset first and set its callbacks afterwards, because
 * reset clears them.
 */
#include "platform/headless/headless.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "formats/pixel_format.h"
#include "platform/common/message_queue.h"

namespace headless {

// What one buffer of the program held when it was last presented.
struct BufferRecord {
    std::vector<uint16_t> pixels;
    std::vector<std::string> texts;
};

namespace {

struct State {
    Options options;
    // Keyed by the buffer's address, so a program that alternates between two buffers has a record
    // for each.
    std::map<const uint16_t*, BufferRecord> buffers;
    std::function<void(int, const uint16_t*)> frameCallback;
    std::function<void()> waitCallback;
    std::vector<uint16_t> lastFrame;
    std::vector<platform::Message> dispatched;
    std::vector<std::string> textsOfFrame;
    std::vector<std::string> lastFrameTexts;
    int frames = 0;
    uint64_t slept = 0;
    uint64_t clock = 0;  // slept time, plus a 60 Hz refresh for each present
    bool window = false;
    bool cursorHidden = false;
};

State state;

// The procedure given to createWindow. While it is null, messages are still recorded and answered
// with 0.
intptr_t (*programProcedure)(uint32_t, uintptr_t, intptr_t) = nullptr;

// Sits between the queue and the program's procedure to record messages.
intptr_t recordingProcedure(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Recording comes before the call, so messages the procedure causes directly are listed after
    // their cause: a WM_CLOSE that destroys the window is followed by WM_DESTROY.
    state.dispatched.push_back(platform::Message{message, wParam, lParam});
    return programProcedure != nullptr ? programProcedure(message, wParam, lParam) : 0;
}

}  // namespace

void reset(const Options& options) {
    // The whole state is replaced, the callbacks and recorded frames included; resetPlatform then
    // clears the queue and the procedure, which live outside it.
    state = State{};
    state.options = options;
    platform::resetPlatform();
}

void queue(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    platform::detail::enqueue(platform::Message{message, wParam, lParam});
}
void keyDown(int virtualKey) { queue(platform::WM_KEYDOWN, static_cast<uintptr_t>(virtualKey)); }
void keyUp(int virtualKey) { queue(platform::WM_KEYUP, static_cast<uintptr_t>(virtualKey)); }

void onFrame(std::function<void(int, const uint16_t*)> callback) { state.frameCallback = std::move(callback); }
void onWait(std::function<void()> callback) { state.waitCallback = std::move(callback); }

int framesPresented() { return state.frames; }
const std::vector<std::string>& lastFrameTexts() { return state.lastFrameTexts; }
const std::vector<uint16_t>& lastFrame() { return state.lastFrame; }
uint64_t millisecondsSlept() { return state.slept; }
// Moves the clock alone; millisecondsSlept does not count this time.
void advanceClock(uint32_t milliseconds) { state.clock += milliseconds; }
bool cursorHidden() { return state.cursorHidden; }
bool windowExists() { return state.window; }
const std::vector<platform::Message>& dispatched() { return state.dispatched; }

}  // namespace headless

namespace platform {

using headless::state;

namespace detail {

void pumpEvents(bool block) {
    // Tests put messages straight into the queue, so there is nothing to collect unless the
    // program is about to wait on an empty one.
    if (!block || !queueEmpty()) return;
    if (state.waitCallback) state.waitCallback();
    // The wait callback gets one chance to queue something. If it does not, the quit message ends
    // the loops in getMessage and waitMessage, which run until the queue holds a message.
    if (queueEmpty()) postQuitMessage(headless::kStuck);
}

void backendDestroyWindow() { state.window = false; }

}  // namespace detail

// The harness's record (the options, the callbacks and what the screen
// showed) is the test's, rebuilt by headless::reset.
void resetPlatform() {
    headless::programProcedure = nullptr;
    state.window = false;
    state.cursorHidden = false;
    detail::resetMessageQueue();
}

bool createWindow(const char*, WindowProcedure procedure, std::string& error) {
    if (state.options.windowFails) {
        error = "no display (headless test)";
        return false;
    }
    headless::programProcedure = procedure;
    // The queue gets the recording procedure, not the program's own, so messages from
    // dispatchMessage and destroyWindow are both recorded.
    detail::setWindowProcedure(headless::recordingProcedure);
    state.window = true;
    return true;
}

void showWindow() {
    if (state.options.activateOnShow) detail::enqueue(Message{WM_ACTIVATEAPP, 1, 0});
    detail::enqueue(Message{WM_SETCURSOR, 0, 0});
}

void hideCursor() { state.cursorHidden = true; }
void showCursor() { state.cursorHidden = false; }

void sleepMs(uint32_t milliseconds) {
    state.slept += milliseconds;
    state.clock += milliseconds;
}
// The cast keeps the low 32 bits, so the count wraps to 0 after about 49.7 days of clock time.
uint32_t tickMs() { return static_cast<uint32_t>(state.clock); }

bool openScreen(std::string& error) {
    if (state.options.screenFails) {
        error = "no screen (headless test)";
        return false;
    }
    return true;
}

void setPixelRgb(uint16_t* surface, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    // A pixel outside the frame is dropped; without this check x = 640 would land on the first
    // pixel of the next row.
    if (x < 0 || y < 0 || x >= kFrameWidth || y >= kFrameHeight) return;
    const bool is565 = state.options.layout == headless::ScreenLayout::Rgb565;
    surface[y * kFrameWidth + x] = packRgb(is565 ? PixelFormat::Rgb565 : PixelFormat::Rgb555, r, g, b);
}

bool presentFrame(const uint16_t* pixels, FrameContent content) {
    const uint16_t* end = pixels + kFrameWidth * kFrameHeight;
    // The last frame is empty until the first present, so the lengths differ and the first frame
    // counts as changed.
    const bool changed = !std::equal(pixels, end, state.lastFrame.begin(), state.lastFrame.end());
    // A buffer not seen before gets an empty record here, so claiming that it is untouched fails
    // the comparison below.
    headless::BufferRecord& buffer = state.buffers[pixels];
    // The program claims an untouched frame only when it knows; a wrong
    // claim would leave a stale picture on a real screen.
    const bool untouchedAsClaimed =
        content == FrameContent::Drawn ||
        (std::equal(pixels, end, buffer.pixels.begin(), buffer.pixels.end()) && state.textsOfFrame.empty());
    // A wrong claim ends the test process at once. SameAsShown must pass both tests: the buffer
    // equals its own record, and it equals the last frame.
    if (!untouchedAsClaimed || (content == FrameContent::SameAsShown && changed)) {
        std::fprintf(stderr, "headless: a frame said to be untouched or unchanged is not\n");
        std::abort();
    }
    state.lastFrame.assign(pixels, end);
    // An untouched frame keeps the texts last drawn into its buffer.
    if (content == FrameContent::Drawn) {
        buffer.pixels.assign(pixels, end);
        buffer.texts = std::move(state.textsOfFrame);
    }
    state.lastFrameTexts = buffer.texts;
    // A moved-from vector has no specified contents, so it is cleared before the next frame's
    // texts are added.
    state.textsOfFrame.clear();
    state.clock += 16;
    // The frame gets the old count as its number, while framesPresented already includes it when
    // the callback runs.
    const int frame = state.frames++;
    if (state.frameCallback) state.frameCallback(frame, pixels);
    // With a limit of 3, the frame numbered 2 brings the count to 3 and queues the quit. It comes
    // after the callback, so messages queued there are delivered first.
    if (state.frames >= state.options.frameLimit) postQuitMessage(headless::kStuck);
    return changed;
}

const TextMask& rasterizeText(const char* bytes, std::size_t length) {
    // One mask serves every call, so the returned reference shows the new text after the next
    // call.
    static TextMask mask;
    mask = TextMask{};
    // An empty text is recorded too, before the early return.
    state.textsOfFrame.emplace_back(bytes, length);
    if (length == 0) return mask;
    mask.width = static_cast<int>(length) * headless::kGlyphWidth;
    mask.height = headless::kGlyphHeight;
    mask.coverage.assign(static_cast<std::size_t>(mask.width * mask.height), 0);
    for (std::size_t i = 0; i < length; ++i) {
        if (bytes[i] == ' ') continue;
        // For the third byte i is 2 and left is 16, so its outline covers columns 17 to 22 of the
        // mask.
        const int left = static_cast<int>(i) * headless::kGlyphWidth;
        for (int y = 2; y <= 13; ++y)
            for (int x = 1; x <= 6; ++x)
                if (y == 2 || y == 13 || x == 1 || x == 6)
                    mask.coverage[static_cast<std::size_t>(y * mask.width + left + x)] = 255;
    }
    return mask;
}

}  // namespace platform
