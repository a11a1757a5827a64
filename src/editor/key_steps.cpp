#include "editor/key_steps.h"

#include <array>

namespace {

struct KeySteps {
    int presses = 0;        // since the last call
    uint32_t pressedAt = 0;  // of the last press
    bool pressed = false;    // pressedAt holds a press
    uint32_t repeatsGiven = 0;
};

std::array<KeySteps, 256> keys;

}  // namespace

void notePress(int virtualKey, uint32_t now) {
    if (virtualKey < 0 || virtualKey >= static_cast<int>(keys.size())) return;
    KeySteps& key = keys[static_cast<std::size_t>(virtualKey)];
    // A flood of presses between two frames is not a reason to jump far.
    if (key.presses < 16) ++key.presses;
    key.pressedAt = now;
    key.pressed = true;
    key.repeatsGiven = 0;
}

int keySteps(int virtualKey, uint32_t now, bool held) {
    if (virtualKey < 0 || virtualKey >= static_cast<int>(keys.size())) return 0;
    KeySteps& key = keys[static_cast<std::size_t>(virtualKey)];
    int steps = key.presses;
    key.presses = 0;
    if (!held || !key.pressed) {
        key.pressed = false;
        return steps;
    }
    const uint32_t heldFor = now - key.pressedAt;
    const uint32_t due = heldFor < kRepeatDelayMs ? 0 : (heldFor - kRepeatDelayMs) / kRepeatIntervalMs + 1;
    if (due > key.repeatsGiven) {
        steps += static_cast<int>(due - key.repeatsGiven);
        key.repeatsGiven = due;
    }
    return steps;
}

int takePresses(int virtualKey) {
    if (virtualKey < 0 || virtualKey >= static_cast<int>(keys.size())) return 0;
    const int presses = keys[static_cast<std::size_t>(virtualKey)].presses;
    keys[static_cast<std::size_t>(virtualKey)].presses = 0;
    return presses;
}

void forgetKeySteps() { keys = {}; }
