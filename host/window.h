#pragma once
// The program's one window and its message queue. The window thread (owned by the
// platform library) creates the window, then takes messages one at a time and hands
// each to its window procedure; other threads only post to the queue. Message
// numbers and the key/mouse parameter layouts are the ones the platform library's
// decoders read (see host/input.h).
#include <cstdint>

namespace host {

enum WindowMessageId : uint32_t {
  kMsgDestroy = 0x0002,
  kMsgClose = 0x0010,
  kMsgQuit = 0x0012,
  kMsgActivateApp = 0x001C,
  kMsgSetCursor = 0x0020,
  kMsgKeyDown = 0x0100,
  kMsgKeyUp = 0x0101,
  kMsgSysKeyDown = 0x0104,
  kMsgSysKeyUp = 0x0105,
  kMsgMouseMove = 0x0200,
  kMsgLButtonDown = 0x0201,
  kMsgLButtonUp = 0x0202,
  kMsgLButtonDblClk = 0x0203,
  kMsgRButtonDown = 0x0204,
  kMsgRButtonUp = 0x0205,
  kMsgRButtonDblClk = 0x0206,
  kMsgMButtonDown = 0x0207,
  kMsgMButtonUp = 0x0208,
  kMsgMButtonDblClk = 0x0209,
  kMsgUser = 0x0400,
};

struct WindowMessage {
  uint32_t message;
  uint64_t wparam;
  int64_t lparam;
};

// --- window thread only ---------------------------------------------------------
// Creates the window (and, for a real back end, starts its video system). False
// when no window can be made.
bool window_create(const char* title, uint16_t icon_id);
// Waits for the next message. False once the quit message has been taken (the
// loop ends then).
bool window_get_message(WindowMessage& out);
// What the system does with a message the window procedure does not handle.
int64_t window_default(const WindowMessage& m);
// Puts the quit message in the queue; window_get_message returns false on it.
void window_post_quit();
// True while this window is the one the user is working in.
bool window_is_foreground();
// Shows or hides the system cursor over the window.
void window_show_cursor(bool visible);
// Destroys the window after its loop has ended.
void window_destroy();

// --- any thread -----------------------------------------------------------------
enum class BoxAnswer { kNoBox, kAbort, kRetry, kIgnore };
// A message box with Abort, Retry and Ignore where a display is up; kNoBox elsewhere.
BoxAnswer window_message_box(const char* title, const char* text);
// Queues a message for the window thread. False when no window exists.
bool window_post(const WindowMessage& m);

}  // namespace host
