// The SDL window and its message queue.
#include <dlfcn.h>
#include <unistd.h>

#include <cstring>

#include "host/input.h"
#include "host/sdl/sdl_state.h"
#include "host/sdl/sdl_testing.h"

namespace host::sdl {

SdlState& state() {
  static SdlState s;
  return s;
}

void push_close_request() {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  std::lock_guard lock(state().mutex);
  if (state().exists) SDL_PushEvent(&e);
}

void wake_window_thread() {
  if (!state().exists || state().wake_event == 0) return;
  SDL_Event e{};
  e.type = state().wake_event;
  SDL_PushEvent(&e);
}

namespace {

// When the X server goes away, the X library's own handler calls exit() from whichever
// thread saw it, while the other thread is still running: the exit handlers then run
// twice at once. The game instead says why it stops and ends at once.
int display_connection_lost(void*) {
  constexpr char kMessage[] = "The connection to the display was lost: the game stops.\n";
  (void)!write(2, kMessage, sizeof kMessage - 1);
  _exit(1);
}

// SDL loads the X library itself, so the handler is set through the loaded copy.
void end_on_display_loss() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (x11 == nullptr) return;
  using Handler = int (*)(void*);
  if (auto set = reinterpret_cast<Handler (*)(Handler)>(dlsym(x11, "XSetIOErrorHandler"))) set(display_connection_lost);
  dlclose(x11);
}

void add(uint32_t message, uint64_t wparam, int64_t lparam) {
  state().translated.push_back({message, wparam, lparam});
}

void translate_window_event(const SDL_WindowEvent& w) {
  switch (w.event) {
    case SDL_WINDOWEVENT_CLOSE: add(kMsgClose, 0, 0); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      state().foreground = true;
      add(kMsgActivateApp, 1, 0);
      add(kMsgSetCursor, 0, 0);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      state().foreground = false;
      add(kMsgActivateApp, 0, 0);
      add(kMsgSetCursor, 0, 0);
      break;
    case SDL_WINDOWEVENT_ENTER: add(kMsgSetCursor, 0, 0); break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      std::lock_guard lock(state().mutex);
      state().dirty = true;
      break;
    }
    default: break;
  }
}

void translate_key(const SDL_KeyboardEvent& k) {
  uint8_t scan;
  bool extended;
  if (!to_set1(k.keysym.scancode, scan, extended)) return;
  bool released = k.type == SDL_KEYUP;
  bool alt = (k.keysym.mod & KMOD_ALT) != 0;
  uint32_t message = released ? (alt ? kMsgSysKeyUp : kMsgKeyUp)
                              : (alt ? kMsgSysKeyDown : kMsgKeyDown);
  add(message, scan, key_lparam(scan, extended, released, !released && k.repeat != 0));
}

void translate_button(const SDL_MouseButtonEvent& b) {
  bool down = b.type == SDL_MOUSEBUTTONDOWN;
  bool twice = down && b.clicks == 2;
  uint32_t base;
  switch (b.button) {
    case SDL_BUTTON_LEFT: base = kMsgLButtonDown; break;
    case SDL_BUTTON_RIGHT: base = kMsgRButtonDown; break;
    case SDL_BUTTON_MIDDLE: base = kMsgMButtonDown; break;
    default: return;
  }
  add(base + (down ? (twice ? 2 : 0) : 1), 0, mouse_lparam(b.x, b.y));
}

void translate(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: add(kMsgClose, 0, 0); break;
    case SDL_WINDOWEVENT: translate_window_event(e.window); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: translate_key(e.key); break;
    case SDL_MOUSEMOTION:
      add(kMsgSetCursor, 0, 0);
      add(kMsgMouseMove, 0, mouse_lparam(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: translate_button(e.button); break;
    default: break;
  }
}

bool take_posted() {
  std::lock_guard lock(state().mutex);
  if (state().posted.empty()) return false;
  for (auto& m : state().posted) state().translated.push_back(m);
  state().posted.clear();
  return true;
}

bool frame_dirty() {
  std::lock_guard lock(state().mutex);
  return state().dirty;
}

// When the display cannot be reached at that moment, the video system falls back on its
// off-screen driver, which opens windows that show nothing: the game would play to a
// black screen. It is refused; a display that is still starting gets a few more tries.
bool start_on_screen_video() {
  constexpr int kTries = 5;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    if (attempt > 0) SDL_Delay(200);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) continue;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "offscreen") != 0) return true;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  SDL_TLSCleanup();  // the failed drivers' error texts, held for this thread
  constexpr char kMessage[] = "No display could be opened: the game has no window to draw in.\n";
  (void)!write(2, kMessage, sizeof kMessage - 1);
  return false;
}

}  // namespace
}  // namespace host::sdl

namespace host {

using host::sdl::state;

bool window_create(const char* title, uint16_t) {
  // The picture is drawn in 8 bits by the game: SDL only converts and scales it. Its
  // software renderer into the window's own framebuffer does that without an OpenGL
  // stack, which would hold more memory than the whole game (and SDL would otherwise
  // back the framebuffer itself with an OpenGL texture).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (!host::sdl::start_on_screen_video()) return false;
  host::sdl::end_on_display_loss();
  auto& s = state();
  s.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                              SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  if (s.window) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
  if (!s.window || !s.renderer) {
    if (s.window) SDL_DestroyWindow(s.window);
    s.window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_TLSCleanup();
    return false;
  }
  SDL_RaiseWindow(s.window);
  s.foreground = true;
  s.translated.clear();
  std::lock_guard lock(s.mutex);
  s.wake_event = SDL_RegisterEvents(1);
  s.posted.clear();
  s.exists = true;
  return true;
}

bool window_get_message(WindowMessage& out) {
  auto& s = state();
  for (;;) {
    if (!s.translated.empty()) {
      out = s.translated.front();
      s.translated.pop_front();
      return out.message != kMsgQuit;
    }
    if (host::sdl::take_posted()) continue;
    if (host::sdl::frame_dirty()) host::sdl::render_frame();
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 10)) {
      do host::sdl::translate(e);
      while (SDL_PollEvent(&e));
    }
  }
}

int64_t window_default(const WindowMessage& m) {
  if (m.message == kMsgSetCursor) SDL_ShowCursor(SDL_ENABLE);
  return 0;
}

void window_post_quit() {
  std::lock_guard lock(state().mutex);
  state().posted.push_back({kMsgQuit, 0, 0});
  host::sdl::wake_window_thread();
}

bool window_is_foreground() { return state().foreground; }

void window_show_cursor(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

BoxAnswer window_message_box(const char* title, const char* text) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetNumVideoDisplays() < 1) return BoxAnswer::kNoBox;
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, int(BoxAnswer::kAbort), "Abort"},
      {0, int(BoxAnswer::kRetry), "Retry"},
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, int(BoxAnswer::kIgnore), "Ignore"},
  };
  const SDL_MessageBoxData box = {SDL_MESSAGEBOX_WARNING, nullptr, title, text, 3, buttons, nullptr};
  int pressed = -1;
  if (SDL_ShowMessageBox(&box, &pressed) != 0 || pressed < 0) return BoxAnswer::kAbort;  // closed: as Cancel
  return BoxAnswer(pressed);
}

void window_destroy() {
  auto& s = state();
  {
    std::lock_guard lock(s.mutex);
    s.exists = false;
    s.posted.clear();
  }
  s.translated.clear();
  if (s.texture) SDL_DestroyTexture(s.texture);
  if (s.renderer) SDL_DestroyRenderer(s.renderer);
  if (s.window) SDL_DestroyWindow(s.window);
  s.texture = nullptr;
  s.renderer = nullptr;
  s.window = nullptr;
  s.texture_width = s.texture_height = 0;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_TLSCleanup();  // the window thread ends next: free what SDL kept for it
}

bool window_post(const WindowMessage& m) {
  std::lock_guard lock(state().mutex);
  if (!state().exists) return false;
  state().posted.push_back(m);
  host::sdl::wake_window_thread();
  return true;
}

}  // namespace host
