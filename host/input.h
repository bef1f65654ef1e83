#pragma once
// Keyboard and mouse as the window thread receives them. Key messages carry, in
// lParam, the PC set-1 scan code in bits 16-23, the extended-key bit 24, bit 30 on a
// press that the system repeats while the key is held, and the release bit 31; mouse
// messages carry x in the low 16 bits and y in the next 16 (window coordinates in the
// display mode's pixels).
#include <cstdint>

namespace host {

constexpr int64_t key_lparam(uint8_t scan_code, bool extended, bool released, bool repeat = false) {
  return int64_t((uint32_t(scan_code) << 16) | (extended ? 1u << 24 : 0u) | (repeat ? 1u << 30 : 0u) |
                 (released ? 0x80000000u : 0u) | 1u);
}

constexpr int64_t mouse_lparam(int32_t x, int32_t y) {
  return int64_t((uint32_t(uint16_t(x))) | (uint32_t(uint16_t(y)) << 16));
}

struct CursorRect {
  int32_t left, top, right, bottom;
};

// The rectangle the system cursor is confined to. False when it cannot be read.
bool cursor_clip_rect(CursorRect& out);
// Puts the system cursor at (x, y). Never blocks.
void cursor_warp(int32_t x, int32_t y);

inline constexpr int kMouseAccelerationMost = 4;
// Sets how much faster than the hand the pointer moves: 0 not at all, up to
// kMouseAccelerationMost (twice as fast). False when the system refuses or the level is
// outside that range.
bool mouse_set_acceleration(int level);

}  // namespace host
