#pragma once
// Test controls of the in-memory window: failure of creation, input injection,
// and a way to wait until the window thread has handled everything posted.
#include <cstdint>

#include "host/window.h"

namespace host::null {

// The next window_create calls fail while this is set.
void window_fail_create(bool fail);
// True between window_create and window_destroy.
bool window_exists();
// Makes the window thread's loop end at its next message, as if it had died.
void window_end_loop_now();
// Whether the window counts as the foreground window (true at start).
void window_set_foreground(bool foreground);
bool window_cursor_visible();
// Posts a message as the system would (input, close, activation).
bool window_send(const WindowMessage& m);
// Waits (real time, at most timeout_ms) until the queue is empty and the window
// thread has finished the message it took last. False on time-out.
bool window_wait_idle(uint32_t timeout_ms = 5000);
// Back to the state at program start.
void window_reset();

}  // namespace host::null
