#pragma once
// The message queue and key table that both backends share. A backend only
// turns its own events into messages (enqueue) when asked to pump.
#include "platform/platform.h"

namespace platform::detail {

void enqueue(const Message& message);
bool queueEmpty();
// Nothing queued, every key up, no window procedure.
void resetMessageQueue();
void setWindowProcedure(WindowProcedure procedure);
WindowProcedure windowProcedure();

// Provided by the backend: turn pending events into messages; with
// `block`, wait until at least one message is queued.
void pumpEvents(bool block);
// Provided by the backend: take the window down (no message sent).
void backendDestroyWindow();

}  // namespace platform::detail
