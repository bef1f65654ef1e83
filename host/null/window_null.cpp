/*
 * Models a window as one message queue behind a mutex and a condition variable. Other threads
 * post, and the window thread takes messages in window_get_message, where coming back for the next
 * one marks the last as handled. window_wait_idle waits on the same condition variable for that
 * mark and an empty queue, so a test can post and then check the result. window_post needs a
 * window to exist; window_post_quit does not.
 */
#include "host/null/window_null.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace host::null {
namespace {

struct NullWindow {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<WindowMessage> queue;
  bool exists = false;
  bool fail_create = false;
  bool end_loop = false;
  bool busy = false;  // the window thread is handling a message
  bool foreground = true;
  bool cursor_visible = true;
};

NullWindow& win() {
  static NullWindow w;
  return w;
}

}  // namespace

void window_fail_create(bool fail) {
  std::lock_guard lock(win().mutex);
  win().fail_create = fail;
}

bool window_exists() {
  std::lock_guard lock(win().mutex);
  return win().exists;
}

void window_end_loop_now() {
  std::lock_guard lock(win().mutex);
  win().end_loop = true;
  win().changed.notify_all();
}

void window_set_foreground(bool foreground) {
  std::lock_guard lock(win().mutex);
  win().foreground = foreground;
}

bool window_cursor_visible() {
  std::lock_guard lock(win().mutex);
  return win().cursor_visible;
}

bool window_send(const WindowMessage& m) { return host::window_post(m); }

bool window_wait_idle(uint32_t timeout_ms) {
  std::unique_lock lock(win().mutex);
  return win().changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [] {
    // A destroyed window counts as idle, so its end also releases a waiter.
    return (win().queue.empty() && !win().busy) || !win().exists;
  });
}

void window_reset() {
  std::lock_guard lock(win().mutex);
  win().queue.clear();
  win().fail_create = false;
  win().end_loop = false;
  win().foreground = true;
  win().cursor_visible = true;
}

}  // namespace host::null

namespace host {

using host::null::win;

bool window_create(const char*, uint16_t) {
  std::lock_guard lock(win().mutex);
  if (win().fail_create) return false;
  win().exists = true;
  win().end_loop = false;
  win().busy = false;
  win().queue.clear();
  return true;
}

bool window_get_message(WindowMessage& out) {
  std::unique_lock lock(win().mutex);
  // Asking again means the previous message is done; the notify must come before the wait, or
  // window_wait_idle would not learn of it.
  win().busy = false;
  win().changed.notify_all();
  win().changed.wait(lock, [] { return !win().queue.empty() || win().end_loop; });
  // Goes ahead of queued messages, and is cleared so that it ends one loop only.
  if (win().end_loop) {
    win().end_loop = false;
    return false;
  }
  out = win().queue.front();
  win().queue.pop_front();
  // busy stays false for a quit, since the loop ends here and would not come back to clear it.
  if (out.message == kMsgQuit) return false;
  win().busy = true;
  return true;
}

int64_t window_default(const WindowMessage& m) {
  // Default handling shows the cursor again, so code that hides it has to answer this message
  // itself.
  if (m.message == kMsgSetCursor) {
    std::lock_guard lock(win().mutex);
    win().cursor_visible = true;
  }
  return 0;
}

void window_post_quit() {
  std::lock_guard lock(win().mutex);
  win().queue.push_back({kMsgQuit, 0, 0});
  win().changed.notify_all();
}

bool window_is_foreground() {
  std::lock_guard lock(win().mutex);
  return win().foreground;
}

BoxAnswer window_message_box(const char*, const char*) { return BoxAnswer::kNoBox; }

void window_show_cursor(bool visible) {
  std::lock_guard lock(win().mutex);
  win().cursor_visible = visible;
}

void window_destroy() {
  std::lock_guard lock(win().mutex);
  win().exists = false;
  win().busy = false;
  win().queue.clear();
  win().changed.notify_all();
}

bool window_post(const WindowMessage& m) {
  std::lock_guard lock(win().mutex);
  if (!win().exists) return false;
  win().queue.push_back(m);
  win().changed.notify_all();
  return true;
}

}  // namespace host
