#pragma once
// Scripted keyboard and mouse input for the in-memory window: messages queued for
// a frame number reach the window thread when that frame is shown.
#include <cstdint>
#include <optional>

#include "host/input.h"
#include "host/window.h"

namespace host::null {

// Queues a message for the window when frame `frame` (1 = the first one) is shown.
void input_script(uint32_t frame, const WindowMessage& m);
// Helpers for the common messages.
WindowMessage key_message(uint8_t scan_code, bool extended, bool released);
WindowMessage mouse_message(uint32_t message, int32_t x, int32_t y);

// The cursor's clip rectangle as the mouse decoder reads it; none means it cannot be read.
void input_set_clip(std::optional<CursorRect> rect);
// The last place the cursor was warped to, and how many warps there were.
uint32_t input_warps();
void input_last_warp(int32_t& x, int32_t& y);
// The mouse acceleration last set (0 after input_reset).
int mouse_acceleration();

// Called by the display when a frame is shown.
void input_frame_shown(uint32_t frame);

void input_reset();

}  // namespace host::null
