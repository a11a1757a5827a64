#pragma once
// The key commands, polled once a frame.

// Tests each command key in a fixed order and carries out the command of
// every key that is down.
void applyKeys();
