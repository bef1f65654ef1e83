// Program entry, the window object and its window thread.
#include "platform/Kywin.h"

#include <cstring>
#include <system_error>
#include <thread>

#include "host/clock.h"
#include "platform/Kyerror.h"
#include "platform/Kykeybd.h"
#include "platform/Kymouse.h"
#include "platform/Sddsdk.h"

char window_name[128] = "Halvard Shell";
uint16_t window_icon_id = 0;
std::atomic<int32_t> request_pending{0};
std::atomic<int32_t> request_result{0};
std::atomic<int32_t> quit_word{0};

namespace {

std::atomic<SdkWindow*> the_window{nullptr};


// The window procedure registered with the window: every message goes to the
// current window object.
int64_t wnd_proc(const host::WindowMessage& m) {
  SdkWindow* w = the_window.load();
  return w ? w->screen_window_proc(m) : host::window_default(m);
}

void sdk_thread(std::shared_ptr<WindowThread> state, SdkWindow* window) {
  KyDebugPrintf(" Starting Sdk Thread.\n");
  if (!host::window_create(window_name, window_icon_id)) {
    state->ended.store(true);
    return;
  }
  window->window_exists.store(true);
  state->running.store(true);
  host::WindowMessage m;
  while (host::window_get_message(m)) wnd_proc(m);
  state->running.store(false);
  host::window_destroy();
  state->ended.store(true);
}

}  // namespace

// --- command line ---------------------------------------------------------------------

void split_command_line(const char* line, CommandLine& out) {
  std::memset(out.buffer, 0, sizeof out.buffer);
  if (line) std::strncpy(out.buffer, line, CommandLine::kBufferSize - 1);
  out.word_count = 0;
  char* p = out.buffer;
  while (*p) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    char* word;
    if (*p == '"') {
      word = ++p;
      while (*p && *p != '"') ++p;
    } else {
      word = p;
      while (*p && *p != ' ' && *p != '\t') ++p;
    }
    if (*p) *p++ = 0;
    out.words[out.word_count++] = word;
  }
}

void join_arguments(int argc, char** argv, char* out, int out_size) {
  if (out_size <= 0) return;
  int n = 0;
  auto put = [&](char c) {
    if (n < out_size - 1) out[n++] = c;
  };
  for (int i = 0; i < argc; ++i) {
    const char* a = argv[i] ? argv[i] : "";
    bool quote = std::strpbrk(a, " \t") != nullptr || !*a;
    if (i > 0) put(' ');
    if (quote) put('"');
    for (; *a; ++a) put(*a);
    if (quote) put('"');
  }
  out[n] = 0;
}

int KyWinMain(const char* command_line, GameMain game_main) {
  static CommandLine words;
  split_command_line(command_line, words);
  int status = game_main(words.word_count, words.words);
  KyReleaseWindow();
  return status;
}

void KyReleaseWindow() {
  SdkWindow* w = the_window.load();
  if (!w) return;
  w->reset();
  delete w;
}

// --- polled flags ------------------------------------------------------------------

int KyAppIsRunning() { return quit_word.load() == 0 ? 1 : 0; }

int KyAppIsActive() {
  SdkWindow* w = the_window.load();
  return w ? (w->active.load() ? 1 : 0) : -1;
}

void KySetWindowIconId(uint16_t id) { window_icon_id = id; }

// --- the window object ---------------------------------------------------------------

SdkWindow::SdkWindow()
    : title(window_name), class_name(window_name), flags(0), window_exists(false), active(1) {
  flags = (flags.load() & ~uint32_t(0x4 | 0x8 | 0x400 | 0x800 | 0x1000)) | 0x40 | 0x80 | 0x100 |
          0x200;
  the_window.store(this);
}

SdkWindow::~SdkWindow() {
  SdkWindow* self = this;
  the_window.compare_exchange_strong(self, nullptr);
}

SdkWindow* current_window() { return the_window.load(); }

// --- the window thread of the screen object -----------------------------------------------

int DirectDrawScreen::screen_start_thread() {
  if (thread_state) return 1;
  auto state = std::make_shared<WindowThread>();
  try {
    thread = std::thread(sdk_thread, state, this);
  } catch (const std::system_error&) {
    return -1;
  }
  thread_state = state;
  // The thread either makes its window or says it could not, however long a busy window
  // system takes: a time limit here would leave a thread behind that still writes to this
  // object after the caller has given it up.
  while (!state->running.load() && !state->ended.load()) host::sleep_ms(100);
  if (state->running.load()) return 1;
  thread.join();
  thread_state.reset();
  return -1;
}

int32_t DirectDrawScreen::send_request(SdkRequest request, uint64_t wparam) {
  std::shared_ptr<WindowThread> state = thread_state;
  host::sleep_ms(1);
  request_result.store(0);
  request_pending.store(1);
  if (!state || !state->running.load() ||
      !host::window_post({uint32_t(request), wparam, int64_t(0)})) {
    request_pending.store(0);
    return kRequestFailed;
  }
  while (request_pending.load() != 0) {
    if (state->ended.load()) {  // the thread died with the request outstanding
      request_pending.store(0);
      return kRequestFailed;
    }
    host::sleep_ms(1);
  }
  return request_result.load();
}

int64_t DirectDrawScreen::screen_window_proc(const host::WindowMessage& m) {
  switch (m.message) {
    case host::kMsgDestroy:
      if (thread_state) thread_state->running.store(false);
      host::window_post_quit();
      return host::window_default(m);
    case host::kMsgClose:
      quit_word.store(1);
      return 0;
    case host::kMsgActivateApp:
      active.store(m.wparam != 0 && host::window_is_foreground() ? 1 : 0);
      return host::window_default(m);
    case host::kMsgSetCursor:
      if (active.load()) {
        host::window_show_cursor(false);
        return 1;
      }
      return host::window_default(m);
    case host::kMsgKeyDown:
    case host::kMsgKeyUp:
    case host::kMsgSysKeyDown:
    case host::kMsgSysKeyUp:
      keyboard_decode(uint32_t(m.lparam));
      return 0;
    case kRequestCreateDevice:
    case kRequestRelease: {
      bool ok = m.message == kRequestCreateDevice ? create_direct_draw() : release_direct_draw();
      if (!ok) request_result.store(kRequestFailed);
      request_pending.store(0);
      return 0;
    }
    case kRequestSetMode: {
      int32_t index = int32_t(m.wparam);
      bool ok = false;
      if (index > 0 && index < kVideoModeRows) {
        const VideoMode& row = video_modes[index];
        ok = setup_surfaces(row.width, row.height, row.bits);
      }
      if (!ok) request_result.store(kRequestFailed);
      request_pending.store(0);
      return host::window_default(m);
    }
    default:
      if (m.message >= host::kMsgMouseMove && m.message <= host::kMsgMButtonDblClk) {
        uint32_t lp = uint32_t(m.lparam);
        mouse_decode(m.message, int16_t(lp & 0xFFFF), int16_t(lp >> 16));
      }
      return host::window_default(m);
  }
}

// Ends the window thread: the window is destroyed (which ends its loop) and the
// thread gets 10 s to finish; one that does not is left to itself.
void DirectDrawScreen::end_window_thread() {
  std::shared_ptr<WindowThread> state = thread_state;
  if (!state) return;
  if (state->running.load()) {
    host::window_post({host::kMsgDestroy, 0, 0});
    KyDebugPrintf("closing down Sdk Window.\n");
  }
  bool ended = false;
  for (int waited = 0; waited <= 10000; waited += 1) {
    if (state->ended.load()) {
      ended = true;
      break;
    }
    host::sleep_ms(1);
  }
  if (ended) {
    thread.join();
  } else {
    KyDebugPrintf(" Timed out waiting for Sdk thread to terminate.\n");
    thread.detach();
  }
  thread_state.reset();
  window_exists.store(false);
}
