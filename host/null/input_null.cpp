/*
 * Plays back window messages by frame number and records what the program does to the cursor.
 * Tests fill the script in advance; each present of the display calls input_frame_shown, which
 * takes out the messages for that frame and posts them to the window. The cursor and mouse
 * functions in namespace host read and write the same NullInput, guarded by its mutex.
 */
#include "host/null/input_null.h"

#include <map>
#include <mutex>
#include <vector>

namespace host::null {
namespace {

struct NullInput {
  std::mutex mutex;
  // A multimap because a frame may have several messages; those with the same key keep the order
  // in which they were added.
  std::multimap<uint32_t, WindowMessage> script;
  std::optional<CursorRect> clip;
  uint32_t warps = 0;
  int32_t warp_x = 0, warp_y = 0;
  int acceleration = 0;
};

NullInput& in() {
  static NullInput i;
  return i;
}

}  // namespace

// Frame numbers must match exactly. A message for a frame already passed stays queued until that
// number comes up again after display_reset, or until input_reset drops it.
void input_script(uint32_t frame, const WindowMessage& m) {
  std::lock_guard lock(in().mutex);
  in().script.emplace(frame, m);
}

WindowMessage key_message(uint8_t scan_code, bool extended, bool released) {
  return {released ? uint32_t(kMsgKeyUp) : uint32_t(kMsgKeyDown), scan_code,
          key_lparam(scan_code, extended, released)};
}

WindowMessage mouse_message(uint32_t message, int32_t x, int32_t y) {
  return {message, 0, mouse_lparam(x, y)};
}

void input_set_clip(std::optional<CursorRect> rect) {
  std::lock_guard lock(in().mutex);
  in().clip = rect;
}

uint32_t input_warps() {
  std::lock_guard lock(in().mutex);
  return in().warps;
}

void input_last_warp(int32_t& x, int32_t& y) {
  std::lock_guard lock(in().mutex);
  x = in().warp_x;
  y = in().warp_y;
}

void input_frame_shown(uint32_t frame) {
  std::vector<WindowMessage> due;
  {
    std::lock_guard lock(in().mutex);
    auto range = in().script.equal_range(frame);
    for (auto it = range.first; it != range.second; ++it) due.push_back(it->second);
    in().script.erase(range.first, range.second);
  }
  // Posted from a copy once the lock is gone, so window_post does not run under the input mutex.
  for (auto& m : due) host::window_post(m);
}

void input_reset() {
  std::lock_guard lock(in().mutex);
  in().script.clear();
  in().clip.reset();
  in().warps = 0;
  in().warp_x = in().warp_y = 0;
  in().acceleration = 0;
}

int mouse_acceleration() {
  std::lock_guard lock(in().mutex);
  return in().acceleration;
}

}  // namespace host::null

namespace host {

bool cursor_clip_rect(CursorRect& out) {
  std::lock_guard lock(host::null::in().mutex);
  // With no rectangle set, out is left untouched.
  if (!host::null::in().clip) return false;
  out = *host::null::in().clip;
  return true;
}

void cursor_warp(int32_t x, int32_t y) {
  std::lock_guard lock(host::null::in().mutex);
  ++host::null::in().warps;
  host::null::in().warp_x = x;
  host::null::in().warp_y = y;
}

bool mouse_set_acceleration(int level) {
  if (level < 0 || level > kMouseAccelerationMost) return false;
  std::lock_guard lock(host::null::in().mutex);
  host::null::in().acceleration = level;
  return true;
}

}  // namespace host
