#pragma once
// Keys that act once per press rather than once per frame: each press
// counts, however short, and a key held on repeats after a pause, as a text
// field's keys do.
#include <array>
#include <cstdint>

constexpr uint32_t kRepeatDelayMs = 400;
constexpr uint32_t kRepeatIntervalMs = 50;

// One key's presses not yet used, and its repeat while held.
struct KeyPresses {
    int presses = 0;         // since the last call
    uint32_t pressedAt = 0;  // of the last press
    bool pressed = false;    // pressedAt holds a press
    uint32_t repeatsGiven = 0;
};
using KeyPressTable = std::array<KeyPresses, 256>;

// A key went down (not a repeat of one already down).
void notePress(int virtualKey, uint32_t now);
// The steps the key makes now: one for each press since the last call,
// and, while it is held, one every kRepeatIntervalMs from kRepeatDelayMs
// after its press. The presses are used up.
int keySteps(int virtualKey, uint32_t now, bool held);
// The presses since the last call, used up; held keys do not repeat.
int takePresses(int virtualKey);
