// The mouse decoder and the software pointer.
#include "platform/Kymouse.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <semaphore>
#include <utility>

#include "host/input.h"
#include "host/window.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"

namespace {

constexpr auto kWindowThreadWait = std::chrono::milliseconds(5);
constexpr int kLargestPointer = 64;

struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct PointerDrawer {
  OffscreenSurface sprite_surface;
  OffscreenSurface under_surface;
  Rect visible;  // the part of the sprite on the screen
  int32_t corner_x = 0, corner_y = 0;
  const Sprite* prepared_for = nullptr;
  bool active = false;
  std::binary_semaphore semaphore{1};
};

struct Pointer {
  std::binary_semaphore semaphore{1};
  bool installed = false;
  const Sprite* sprite = nullptr;
  int32_t x = 0, y = 0;
  int32_t hotspot_x = 0, hotspot_y = 0;
  PointerDrawer drawer;
};

Pointer pointer;
std::atomic<bool> pointer_enabled{false};
std::atomic<bool> pointer_installing{false};
std::atomic<bool> pointer_drawn{false};

// The previous system-cursor position, for relative motion, and the clip rectangle it
// was read in. A mode change moves the cursor's coordinates under it (a letterboxed
// 640 x 400 mode starts 40 rows into the window): the previous position keeps its place
// relative to the rectangle's centre. Both belong to the window thread.
int32_t cursor_x = 0, cursor_y = 0;
// A fast motion can queue several positions near an edge before the warp back to the
// centre is taken: until a position away from the edges shows the warp done, those are
// taken from the last of them, not from the centre, or the pointer would leap the
// warp's width (and scroll the view) on a busy machine.
bool warp_pending = false;
int32_t stale_x = 0, stale_y = 0;
host::CursorRect cursor_clip{};
std::atomic<bool> cursor_clip_known{false};
// A move the window thread could not make while the game thread held the pointer (it
// was swapping). The system cursor's previous position has already taken it, so it is
// kept: the next move adds it, or the next swap makes it if the mouse has stopped,
// and the pointer is never left short of where the mouse came to rest.
struct PendingMove {
  std::mutex mutex;
  int32_t dx = 0, dy = 0;
};
PendingMove pending;

void add_pending_move(int64_t dx, int64_t dy) {
  std::lock_guard guard(pending.mutex);
  pending.dx = int32_t(std::clamp<int64_t>(pending.dx + dx, -65536, 65536));
  pending.dy = int32_t(std::clamp<int64_t>(pending.dy + dy, -65536, 65536));
}

std::pair<int32_t, int32_t> take_pending_move() {
  std::lock_guard guard(pending.mutex);
  return {std::exchange(pending.dx, 0), std::exchange(pending.dy, 0)};
}

// A semaphore taken for a scope: without limit or for at most 5 ms.
class ScopedLock {
 public:
  ScopedLock(std::binary_semaphore& s, bool timed) : sem_(s) {
    if (timed)
      held_ = sem_.try_acquire_for(kWindowThreadWait);
    else {
      sem_.acquire();
      held_ = true;
    }
  }
  ~ScopedLock() {
    if (held_ && !retain_) sem_.release();
  }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;
  bool held() const { return held_; }
  void retain() { retain_ = true; }

 private:
  std::binary_semaphore& sem_;
  bool held_ = false;
  bool retain_ = false;
};

void compute_drawer_rect() {
  PointerDrawer& d = pointer.drawer;
  const Sprite* s = pointer.sprite;
  int32_t w = s ? s->width : 0, h = s ? s->height : 0;
  d.corner_x = pointer.x - pointer.hotspot_x;
  d.corner_y = pointer.y - pointer.hotspot_y;
  d.visible = {0, 0, w, h};
  if (d.corner_x < 0) {
    d.visible.left = -d.corner_x;
    d.corner_x = 0;
  }
  if (d.corner_y < 0) {
    d.visible.top = -d.corner_y;
    d.corner_y = 0;
  }
  int32_t room_x = graphics_window.screen_width - d.corner_x;
  int32_t room_y = graphics_window.screen_height - d.corner_y;
  d.visible.right = std::max(d.visible.left, std::min(d.visible.right, d.visible.left + room_x));
  d.visible.bottom = std::max(d.visible.top, std::min(d.visible.bottom, d.visible.top + room_y));
}

// Copies between a pointer surface and the screen; `to_screen` puts the surface's
// visible part on the screen.
void blit(OffscreenSurface& s, bool to_screen, uint32_t extra) {
  DirectDrawScreen* screen = current_screen();
  if (!screen) return;
  const Rect& r = pointer.drawer.visible;
  uint32_t flags = kBlitWait | extra | (to_screen ? uint32_t(kBlitToScreen) : 0u);
  screen->blit_surface(s, pointer.drawer.corner_x, pointer.drawer.corner_y, r.left, r.top, r.right,
                       r.bottom, flags);
}

void show_primary() {
  if (DirectDrawScreen* screen = current_screen()) screen->present_primary();
}

// Takes the sprite off the visible surface (drawer semaphore held).
void take_off_visible() {
  if (!pointer.drawer.active) return;
  blit(pointer.drawer.under_surface, true, kBlitPrimary);
}

// Saves the visible surface under the drawer's place and draws the sprite there.
void put_on_visible() {
  if (!pointer.drawer.active) return;
  blit(pointer.drawer.under_surface, false, kBlitPrimary);
  blit(pointer.drawer.sprite_surface, true, kBlitPrimary | kBlitColourKey);
}

// Moves the pointer to (x, y), clamped to the pointer area (pointer semaphore held).
int move_pointer_to(int32_t x, int32_t y, bool timed) {
  int64_t ax = graphics_window.pointer_area_x, ay = graphics_window.pointer_area_y;
  int64_t aw = draw_state.pointer_area_width, ah = draw_state.pointer_area_height;
  x = int32_t(std::clamp<int64_t>(x, ax, std::max(ax, ax + aw - 1)));
  y = int32_t(std::clamp<int64_t>(y, ay, std::max(ay, ay + ah - 1)));
  if (x == pointer.x && y == pointer.y) return 1;
  int32_t old_x = pointer.x, old_y = pointer.y;
  pointer.x = x;
  pointer.y = y;
  if (!pointer.sprite) return 1;
  ScopedLock drawer(pointer.drawer.semaphore, timed);
  if (!drawer.held()) {
    pointer.x = old_x;
    pointer.y = old_y;
    return -1;
  }
  if (pointer.drawer.active) {
    take_off_visible();
    compute_drawer_rect();
    put_on_visible();
    show_primary();
  }
  return 1;
}

// Moves the pointer by (dx, dy) and publishes where it is (pointer semaphore held).
int shift_pointer(int64_t dx, int64_t dy, bool timed) {
  const int result = move_pointer_to(int32_t(std::clamp<int64_t>(pointer.x + dx, INT32_MIN, INT32_MAX)),
                                     int32_t(std::clamp<int64_t>(pointer.y + dy, INT32_MIN, INT32_MAX)),
                                     timed);
  draw_state.pointer_x.store(pointer.x);
  draw_state.pointer_y.store(pointer.y);
  return result;
}

void release_drawer_surfaces() {
  DirectDrawScreen* screen = current_screen();
  PointerDrawer& d = pointer.drawer;
  if (screen) {
    screen->release_surface(d.sprite_surface);
    screen->release_surface(d.under_surface);
  } else {
    d.sprite_surface.surface.reset();
    d.under_surface.surface.reset();
  }
}

// Prepares the drawer's surfaces for the current sprite (both semaphores held).
bool prepare_drawer() {
  PointerDrawer& d = pointer.drawer;
  DirectDrawScreen* screen = current_screen();
  const Sprite* s = pointer.sprite;
  release_drawer_surfaces();
  d.active = false;
  d.prepared_for = nullptr;
  if (!screen) return false;
  if (screen->create_surface(d.sprite_surface, s->width, s->height) != 1 ||
      screen->create_surface(d.under_surface, s->width, s->height) != 1) {
    release_drawer_surfaces();
    return false;
  }
  uint8_t* pixels = screen->describe_surface(d.sprite_surface);
  if (!pixels) {
    release_drawer_surfaces();
    return false;
  }
  int32_t pitch = d.sprite_surface.pitch;
  for (int row = 0; row < s->height; ++row) std::fill_n(pixels + row * pitch, s->width, 255);
  sprite_draw_into(pixels, pitch, s->width, s->height, s);
  screen->unlock_surface(d.sprite_surface);
  pointer.hotspot_x = std::clamp<int32_t>(pointer.hotspot_x, 0, s->width - 1);
  pointer.hotspot_y = std::clamp<int32_t>(pointer.hotspot_y, 0, s->height - 1);
  d.prepared_for = s;
  d.active = true;
  compute_drawer_rect();
  return true;
}

// Sets the sprite (pointer semaphore held); the size limit is checked before.
int set_sprite(const Sprite* sprite, int32_t hotspot_x, int32_t hotspot_y) {
  ScopedLock drawer(pointer.drawer.semaphore, false);
  take_off_visible();
  pointer.sprite = sprite;
  pointer.hotspot_x = hotspot_x;
  pointer.hotspot_y = hotspot_y;
  graphics_window.pointer_sprite = sprite;
  if (sprite && sprite->width != 0 && sprite->height != 0) {
    if (!prepare_drawer()) {
      // without a surface to draw it from, the pointer has no sprite
      pointer.sprite = nullptr;
      graphics_window.pointer_sprite = nullptr;
      return 1;
    }
    put_on_visible();
  } else {
    pointer.drawer.active = false;
    release_drawer_surfaces();
  }
  show_primary();
  return 1;
}

bool too_large(const Sprite* s) {
  return s && (s->width > kLargestPointer || s->height > kLargestPointer);
}

void take_down() {
  ScopedLock lock(pointer.semaphore, false);
  set_sprite(nullptr, 0, 0);
  pointer_enabled.store(false);
}

}  // namespace

// --- pointer functions ------------------------------------------------------------------

int KyMouseSetup(const Sprite* sprite) {
  if (pointer_enabled.load()) take_down();
  ScopedLock lock(pointer.semaphore, false);
  pointer.installed = true;
  pointer_enabled.store(true);
  pointer_installing.store(true);
  graphics_window.pointer_area_x = 0;
  graphics_window.pointer_area_y = 0;
  draw_state.pointer_area_width = graphics_window.screen_width;
  draw_state.pointer_area_height = graphics_window.screen_height;
  int32_t cx = (graphics_window.pointer_area_x + draw_state.pointer_area_width) / 2;
  int32_t cy = (graphics_window.pointer_area_y + draw_state.pointer_area_height) / 2;
  bool moved = move_pointer_to(cx, cy, false) == 1;
  draw_state.pointer_x.store(pointer.x);
  draw_state.pointer_y.store(pointer.y);
  bool sprite_set = !too_large(sprite) && set_sprite(sprite, 0, 0) == 1;
  if (!(moved && sprite_set)) pointer_enabled.store(false);
  pointer_installing.store(false);
  return moved && sprite_set ? 1 : -1;
}

int KyMouseRemove() {
  if (!pointer_enabled.load()) return -1;
  take_down();
  return 1;
}

#if !GH_VARIANT_XP
int KyMouseHide() {
  if (!pointer_enabled.load()) return -1;
  ScopedLock lock(pointer.semaphore, false);
  ScopedLock drawer(pointer.drawer.semaphore, false);
  if (!pointer.drawer.active) return 0;
  take_off_visible();
  pointer.drawer.active = false;  // nor is it drawn into the frames meanwhile
  show_primary();
  return 1;
}

int KyMouseShow() {
  if (!pointer_enabled.load()) return -1;
  ScopedLock lock(pointer.semaphore, false);
  ScopedLock drawer(pointer.drawer.semaphore, false);
  PointerDrawer& d = pointer.drawer;
  if (d.active || pointer.sprite == nullptr || d.prepared_for != pointer.sprite) return 1;
  d.active = true;
  compute_drawer_rect();
  put_on_visible();
  show_primary();
  return 1;
}
#endif

int KyMouseSetSprite(const Sprite* sprite) { return KyMouseSetSpriteAndHotspot(sprite, 0, 0); }

int KyMouseSetSpriteAndHotspot(const Sprite* sprite, int32_t hotspot_x, int32_t hotspot_y) {
  if (!pointer_enabled.load()) return -1;
  if (too_large(sprite)) return -1;
  ScopedLock lock(pointer.semaphore, false);
  return set_sprite(sprite, hotspot_x, hotspot_y);
}

int KyMouseSetHotspot(int32_t x, int32_t y) {
  if (!pointer_enabled.load()) return -1;
  ScopedLock lock(pointer.semaphore, false);
  const Sprite* s = pointer.sprite;
  if (!s || s->width == 0 || s->height == 0) {
    pointer.hotspot_x = x;
    pointer.hotspot_y = y;
    return 1;
  }
  ScopedLock drawer(pointer.drawer.semaphore, false);
  take_off_visible();
  pointer.hotspot_x = std::clamp<int32_t>(x, 0, s->width - 1);
  pointer.hotspot_y = std::clamp<int32_t>(y, 0, s->height - 1);
  compute_drawer_rect();
  put_on_visible();
  show_primary();
  return 1;
}

void KyMouseGetHotspot(int32_t* x, int32_t* y) {
  if (x) *x = pointer.hotspot_x;
  if (y) *y = pointer.hotspot_y;
}

int KyMouseSetPosition(int32_t x, int32_t y) {
  if (!pointer_enabled.load()) return -1;
  ScopedLock lock(pointer.semaphore, false);
  int result = move_pointer_to(x, y, false);
  draw_state.pointer_x.store(pointer.x);
  draw_state.pointer_y.store(pointer.y);
  return result;
}

int KyMouseSetArea(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!pointer_enabled.load()) return -1;
  ScopedLock lock(pointer.semaphore, false);
  graphics_window.pointer_area_x = x;
  graphics_window.pointer_area_y = y;
  draw_state.pointer_area_width = width;
  draw_state.pointer_area_height = height;
  return 1;
}

int KyMouseIsInstalled() {
  if (!pointer_enabled.load()) return -1;
  if (!pointer.semaphore.try_acquire()) return -1;
  pointer.semaphore.release();
  return 1;
}

void pointer_position(int32_t* x, int32_t* y) {
  if (x) *x = pointer.x;
  if (y) *y = pointer.y;
}

// --- swap and mode change ---------------------------------------------------------------

int pointer_draw_into_frame() {
  pointer.semaphore.acquire();
  if (pointer_enabled.load() && !pointer_installing.load()) {
    const auto [dx, dy] = take_pending_move();
    if (dx != 0 || dy != 0) shift_pointer(dx, dy, false);
  }
  pointer_drawn.store(false);
  if (pointer_enabled.load() && !pointer_installing.load() && pointer.installed &&
      pointer.sprite && pointer.drawer.active) {
    pointer_drawn.store(true);
    pointer.drawer.semaphore.acquire();
    blit(pointer.drawer.under_surface, false, 0);
    blit(pointer.drawer.sprite_surface, true, kBlitColourKey);
  }
  return 1;
}

void pointer_remove_from_frame() {
  if (pointer_drawn.load()) {
    blit(pointer.drawer.under_surface, true, 0);
    pointer_drawn.store(false);
    pointer.drawer.semaphore.release();
  }
  pointer.semaphore.release();
}

PointerSnapshot pointer_hide_for_mode_change() {
  PointerSnapshot saved{nullptr, 0, 0};
  if (pointer_enabled.load() && pointer.sprite) {
    saved = {pointer.sprite, pointer.hotspot_x, pointer.hotspot_y};
    KyMouseSetSprite(nullptr);
  }
  KyMouseSetSprite(nullptr);
  return saved;
}

void pointer_restore_after_mode_change(const PointerSnapshot& saved) {
  if (!pointer_enabled.load() || !pointer.installed) return;
  KyMouseSetArea(0, 0, graphics_window.screen_width, graphics_window.screen_height);
  KyMouseSetPosition(graphics_window.screen_width / 2, graphics_window.screen_height / 2);
  if (saved.sprite) KyMouseSetSpriteAndHotspot(saved.sprite, saved.hotspot_x, saved.hotspot_y);
}

void pointer_reset() {
  cursor_clip_known.store(false);
  if (pointer_enabled.load()) take_down();
  {
    ScopedLock lock(pointer.semaphore, false);
    ScopedLock drawer(pointer.drawer.semaphore, false);
    pointer.drawer.active = false;
    release_drawer_surfaces();
    pointer.installed = false;
    pointer.sprite = nullptr;
    pointer.x = pointer.y = 0;
    pointer.hotspot_x = pointer.hotspot_y = 0;
  }
  pointer_enabled.store(false);
  pointer_installing.store(false);
  cursor_x = cursor_y = 0;
  warp_pending = false;
  take_pending_move();
  graphics_window.pointer_sprite = nullptr;
  for (auto* f : {&draw_state.press_x, &draw_state.press_y, &draw_state.pointer_x,
                  &draw_state.pointer_y, &draw_state.release_x, &draw_state.release_y})
    f->store(0);
  for (auto* f : {&draw_state.left_pressed, &draw_state.right_pressed, &draw_state.middle_pressed,
                  &draw_state.left_held, &draw_state.right_held, &draw_state.middle_held,
                  &draw_state.left_released, &draw_state.middle_released,
                  &draw_state.right_released})
    f->store(0);
}

// --- the mouse decoder (window thread) ------------------------------------------------------

namespace {

void move_pointer_by(int32_t dx, int32_t dy) {
  if (!pointer_enabled.load() || pointer_installing.load()) return;
  ScopedLock lock(pointer.semaphore, true);
  if (!lock.held()) {
    add_pending_move(dx, dy);
    return;
  }
  const auto [px, py] = take_pending_move();
  const int64_t x = int64_t(dx) + px, y = int64_t(dy) + py;
  if (shift_pointer(x, y, true) != 1) add_pending_move(x, y);
}

// While a warp is pending, whether a motion was made before the system took it: then it
// is nearer the last place before the warp than the centre warped to (a warp spans far
// more than one motion). Telling them apart by the edge alone took a motion away from
// the edge made before the warp as one from the centre, and the pointer lost it.
bool before_warp(int32_t x, int32_t y) {
  const int64_t from_stale = std::abs(int64_t(x) - stale_x) + std::abs(int64_t(y) - stale_y);
  const int64_t from_centre = std::abs(int64_t(x) - cursor_x) + std::abs(int64_t(y) - cursor_y);
  return from_stale < from_centre;
}

void motion_step(int32_t x, int32_t y) {
  host::CursorRect clip;
  int32_t dx = x, dy = y;
  if (host::cursor_clip_rect(clip)) {
    if (cursor_clip_known.exchange(true)) {
      cursor_x += (clip.left + clip.right) / 2 - (cursor_clip.left + cursor_clip.right) / 2;
      cursor_y += (clip.top + clip.bottom) / 2 - (cursor_clip.top + cursor_clip.bottom) / 2;
    } else {
      // No earlier position to move from: the first motion only sets the base, or the
      // pointer would jump by wherever the cursor happened to be.
      cursor_x = x;
      cursor_y = y;
    }
    cursor_clip = clip;
    const bool near_edge = x < clip.left + 50 || x > clip.right - 50 || y < clip.top + 50 || y > clip.bottom - 50;
    if (warp_pending && before_warp(x, y)) {
      // A motion the system made before it took the warp: it goes on from the edge.
      dx = x - stale_x;
      dy = y - stale_y;
      stale_x = x;
      stale_y = y;
    } else {
      warp_pending = false;
      dx = x - cursor_x;
      dy = y - cursor_y;
      cursor_x = x;
      cursor_y = y;
      if (near_edge) {
        stale_x = x;
        stale_y = y;
        warp_pending = true;
        cursor_x = (clip.left + clip.right) / 2;
        cursor_y = (clip.top + clip.bottom) / 2;
        host::cursor_warp(cursor_x, cursor_y);
      }
    }
  }
  move_pointer_by(dx, dy);
}

struct ButtonFields {
  std::atomic<uint8_t>& held;
  std::atomic<uint8_t>& pressed;
  std::atomic<uint8_t>& released;
};

void button_down(ButtonFields b, int32_t x, int32_t y) {
  b.held.store(1);
  if (b.pressed.load()) return;
  motion_step(x, y);
  draw_state.press_x.store(draw_state.pointer_x.load());
  draw_state.press_y.store(draw_state.pointer_y.load());
  b.released.store(0);
  b.pressed.store(1);
}

void button_up(ButtonFields b, int32_t x, int32_t y) {
  b.held.store(0);
  if (b.released.load()) return;
  motion_step(x, y);
  draw_state.release_x.store(draw_state.pointer_x.load());
  draw_state.release_y.store(draw_state.pointer_y.load());
  b.released.store(1);
}

}  // namespace

void mouse_decode(uint32_t message, int32_t x, int32_t y) {
  ButtonFields left{draw_state.left_held, draw_state.left_pressed, draw_state.left_released};
  ButtonFields right{draw_state.right_held, draw_state.right_pressed, draw_state.right_released};
  ButtonFields middle{draw_state.middle_held, draw_state.middle_pressed,
                      draw_state.middle_released};
  switch (message) {
    case host::kMsgMouseMove: motion_step(x, y); break;
    case host::kMsgLButtonDown:
    case host::kMsgLButtonDblClk: button_down(left, x, y); break;
    case host::kMsgLButtonUp: button_up(left, x, y); break;
    case host::kMsgRButtonDown:
    case host::kMsgRButtonDblClk: button_down(right, x, y); break;
    case host::kMsgRButtonUp: button_up(right, x, y); break;
    case host::kMsgMButtonDown:
    case host::kMsgMButtonDblClk: button_down(middle, x, y); break;
    case host::kMsgMButtonUp: button_up(middle, x, y); break;
    default: break;
  }
}
