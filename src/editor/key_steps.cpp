#include "editor/key_steps.h"

#include "editor/editor_state.h"
#include "editor/work_keys.h"

namespace {

// The key's entry, or nullptr for a code outside the table.
KeyPresses* entry(int virtualKey) {
    Editor& editor = currentEditor();
    KeyPressTable& keys = editor.keyPresses;
    if (virtualKey < 0 || virtualKey >= static_cast<int>(keys.size())) return nullptr;
    return &keys[static_cast<std::size_t>(virtualKey)];
}

}  // namespace

void notePress(int virtualKey, uint32_t now) {
    // A name being typed takes its keys before they count as commands.
    if (takeTypedKey(virtualKey)) return;
    KeyPresses* key = entry(virtualKey);
    if (key == nullptr) return;
    // A flood of presses between two frames is not a reason to jump far.
    if (key->presses < 16) ++key->presses;
    key->pressedAt = now;
    key->pressed = true;
    key->repeatsGiven = 0;
}

int keySteps(int virtualKey, uint32_t now, bool held) {
    KeyPresses* key = entry(virtualKey);
    if (key == nullptr) return 0;
    int steps = key->presses;
    key->presses = 0;
    if (!held || !key->pressed) {
        key->pressed = false;
        return steps;
    }
    const uint32_t heldFor = now - key->pressedAt;
    const uint32_t due = heldFor < kRepeatDelayMs ? 0 : (heldFor - kRepeatDelayMs) / kRepeatIntervalMs + 1;
    if (due > key->repeatsGiven) {
        steps += static_cast<int>(due - key->repeatsGiven);
        key->repeatsGiven = due;
    }
    return steps;
}

int takePresses(int virtualKey) {
    KeyPresses* key = entry(virtualKey);
    if (key == nullptr) return 0;
    const int presses = key->presses;
    key->presses = 0;
    return presses;
}
