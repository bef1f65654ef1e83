// The screen object and the display modes.
#include "platform/Sddsdk.h"

#include <algorithm>
#include <thread>
#include <cstring>

#include "host/clock.h"
#include "host/display.h"
#include "platform/Kyerror.h"
#include "platform/Kymouse.h"
#include "platform/Kypal.h"

namespace {

// Keeps a palette-based screen in memory surfaces and hands finished frames to the host display.
// The Ky functions at the end find the current screen object and forward to it; setup_screen()
// passes device and mode work to the window thread through send_request(). Drawing goes to the
// surface that drawing_surface() picks from the flags, between lock() and unlock(), and swap()
// carries it to the primary and presents it. graphics_window holds the pitch, clip window and
// locked buffer that drawing shares. A screen must be set up before locking, clearing or swapping
// can succeed.
constexpr const char* kModule = "Sddsdk";

}  // namespace

// The row number is the mode number used across the platform code, so rows cannot be reordered
// without changing the MODE_ constants. The zero-width rows at both ends are rejected as modes,
// and the last one also ends the search in find_video_modes().
VideoMode video_modes[kVideoModeRows] = {
    {0, 0, 0, 0, 0, "MODE_INVALID"},
    {320, 200, 8, 0, 0x13, "MODE_320_200_8"},
    {320, 200, 16, 0, 0, "MODE_320_200_16"},
    {320, 200, 24, 0, 0, "MODE_320_200_24"},
    {320, 240, 8, 0, 0, "MODE_320_240_8"},
    {320, 240, 16, 0, 0, "MODE_320_240_16"},
    {320, 240, 24, 0, 0, "MODE_320_240_24"},
    {512, 384, 8, 0, 0, "MODE_512_384_8"},
    {512, 384, 16, 0, 0, "MODE_512_384_16"},
    {512, 384, 24, 0, 0, "MODE_512_384_24"},
    {640, 400, 8, 0, 0x100, "MODE_640_400_8"},
    {640, 400, 16, 0, 0, "MODE_640_400_16"},
    {640, 400, 24, 0, 0, "MODE_640_400_24"},
    {640, 480, 8, 0, 0x101, "MODE_640_480_8"},
    {640, 480, 16, 0, 0, "MODE_640_480_16"},
    {640, 480, 24, 0, 0, "MODE_640_480_24"},
    {800, 600, 8, 0, 0x103, "MODE_800_600_8"},
    {800, 600, 16, 0, 0, "MODE_800_600_16"},
    {800, 600, 24, 0, 0, "MODE_800_600_24"},
    {1024, 768, 8, 0, 0x105, "MODE_1024_768_8"},
    {1024, 768, 16, 0, 0, "MODE_1024_768_16"},
    {1024, 768, 24, 0, 0, "MODE_1024_768_24"},
    {1280, 1024, 8, 0, 0x107, "MODE_1280_1024_8"},
    {1280, 1024, 16, 0, 0, "MODE_1280_1024_16"},
    {1280, 1024, 24, 0, 0, "MODE_1280_1024_24"},
    {1600, 1200, 8, 0, 0, "MODE_1600_1200_8"},
    {1600, 1200, 16, 0, 0, "MODE_1600_1200_16"},
    {1600, 1200, 24, 0, 0, "MODE_1600_1200_24"},
    {0, 0, 0, 0, 0, "MODE_INVALID"},
};

// Its screen_buffer is non-null only once lock() has succeeded, which emulate_320x200() uses as
// its test for a held lock.
GraphicsWindow graphics_window{};
DrawState draw_state{};

namespace {

// The lock counter of the drawing surface and the thread that holds the lock.
std::atomic<int32_t> lock_counter{0};
// Meaningful only while lock_counter is non-zero: unlock() clears the counter but leaves the last
// owner here.
std::atomic<std::thread::id> lock_owner{};
// Set after the first successful enumeration, so that KyVideoModeAvailable() asks the display once
// and then answers from the table.
bool modes_enumerated = false;

// What emulate_320x200 saved.
struct EmulationSave {
  // A copy of the whole structure, because switching emulation on changes its size, pitch and clip
  // window together.
  GraphicsWindow window;
  int32_t area_width, area_height;
  uint16_t draw_flags, mode_index;
  int32_t width, height;
};
// Valid only while kSdkEmulating320 is set; it is filled on switching on and read back on
// switching off.
EmulationSave emulation_save{};

// One byte holds one pixel, all starting at colour 0, and the pitch equals the width, so rows
// follow each other without padding.
std::unique_ptr<SurfaceBuffer> make_surface(int32_t width, int32_t height) {
  auto s = std::make_unique<SurfaceBuffer>();
  s->width = width;
  s->height = height;
  s->pitch = width;
  s->pixels.assign(size_t(width) * size_t(height), 0);
  return s;
}

void fill_surface(SurfaceBuffer& s, uint8_t colour) {
  std::fill(s.pixels.begin(), s.pixels.end(), colour);
}

// Copies a rectangle between surfaces, clipped to both; with a colour key, source
// pixels of colour 255 are left out.
void copy_rect(const SurfaceBuffer& src, int sx, int sy, int w, int h, SurfaceBuffer& dst, int dx,
               int dy, bool colour_key) {
  // Cutting columns off one side has to move the other side too, or the picture would shift. With
  // sx = -3, w = 10 and dx = 5, the copy becomes sx = 0, w = 7 and dx = 8.
  if (sx < 0) { w += sx; dx -= sx; sx = 0; }
  if (sy < 0) { h += sy; dy -= sy; sy = 0; }
  // The same for a target off the left edge: dx = -2 with w = 7 and sx = 0 becomes dx = 0, w = 5
  // and sx = 2.
  if (dx < 0) { w += dx; sx -= dx; dx = 0; }
  if (dy < 0) { h += dy; sy -= dy; dy = 0; }
  // A start beyond the right or bottom edge makes the remaining size negative here, which the next
  // test turns into no copy at all.
  w = std::min({w, src.width - sx, dst.width - dx});
  h = std::min({h, src.height - sy, dst.height - dy});
  if (w <= 0 || h <= 0) return;
  for (int y = 0; y < h; ++y) {
    const uint8_t* s = src.pixels.data() + size_t(sy + y) * size_t(src.pitch) + size_t(sx);
    uint8_t* d = dst.pixels.data() + size_t(dy + y) * size_t(dst.pitch) + size_t(dx);
    if (!colour_key) {
      // memcpy requires that the rows do not overlap; the callers here pass two different
      // surfaces.
      std::memcpy(d, s, size_t(w));
    } else {
      for (int x = 0; x < w; ++x)
        if (s[x] != 255) d[x] = s[x];
    }
  }
}

// Stretches the rectangle (sx, sy, sw, sh) of src onto (dx, dy, dw, dh) of dst.
void stretch_rect(const SurfaceBuffer& src, int sx, int sy, int sw, int sh, SurfaceBuffer& dst,
                  int dx, int dy, int dw, int dh) {
  // Only the right and bottom of the source are trimmed, so callers must pass sx and sy of at
  // least 0. The target may lie partly outside, as each row and column is tested below.
  sw = std::min(sw, src.width - sx);
  sh = std::min(sh, src.height - sy);
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  for (int y = 0; y < dh; ++y) {
    int ty = dy + y;
    if (ty < 0 || ty >= dst.height) continue;
    // Nearest-pixel scaling by integer division: with sh = 200 and dh = 480, target row 479 reads
    // 479 * 200 / 480 = source row 199, so the last row stays inside the source.
    const uint8_t* s = src.pixels.data() + size_t(sy + y * sh / dh) * size_t(src.pitch);
    uint8_t* d = dst.pixels.data() + size_t(ty) * size_t(dst.pitch);
    for (int x = 0; x < dw; ++x) {
      int tx = dx + x;
      if (tx >= 0 && tx < dst.width) d[tx] = s[sx + x * sw / dw];
    }
  }
}

}  // namespace

// Gives the address of the clip window's top left pixel, or null when no surface is locked or the
// origin lies outside the buffer. On a 640 by 480 surface the offsets 0 to 307199 are accepted; an
// empty window at the bottom edge, with offset 307200, yields null.
uint8_t* graphics_window_origin() {
  uint8_t* buffer = graphics_window.screen_buffer;
  if (!buffer) return nullptr;
  int64_t size = int64_t(graphics_window.pitch) * graphics_window.physical_height;
  int64_t at = graphics_window.window_origin;
  if (at < 0 || at >= size) return nullptr;
  return buffer + at;
}

DirectDrawScreen* current_screen() { return static_cast<DirectDrawScreen*>(current_window()); }

// Both steps belong together: find_video_modes() only ever sets available to 1, so a repeated
// enumeration could not withdraw a mode unless the column were cleared first.
void screen_forget_video_modes() {
  modes_enumerated = false;
  for (auto& row : video_modes) row.available = 0;
}

// --- construction and deletion ----------------------------------------------------------

DirectDrawScreen::DirectDrawScreen() { flags.store(0); }

// A reset from a mode that is not 320 wide leaves the device open for reuse, so it may still need
// closing here. The flags are read once at the start because they change along the way.
DirectDrawScreen::~DirectDrawScreen() {
  uint32_t f = flags.load();
  if (device) {
    if (f & kSdkDeviceSetUp) palette_exists = false;
    if (active.load()) {
      flags.fetch_and(~uint32_t(kSdkSurfacesExist));
      if (f & kSdkDeviceSetUp) release_primary_and_system();
    }
    host::display_set_exclusive(false);
    host::display_close();
    device = false;
  }
  end_window_thread();
}

// --- the private requests (window thread) --------------------------------------------------

bool DirectDrawScreen::create_direct_draw() {
  // The flag goes down first and comes back only at the end, so a failure on the way leaves the
  // screen marked as not set up.
  flags.fetch_and(~uint32_t(kSdkDeviceSetUp));
  // The device can survive an earlier release, in which case it is reused and only the exclusive
  // level is requested again.
  if (!device) {
    if (host::display_open() != host::DisplayResult::ok) {
      KyDebugPrintf("from %s (%d) ... ", kModule, __LINE__);
      KyDebugPrintf("Could not create direct draw object.\n");
      return false;
    }
    device = true;
  }
  last_result = host::display_set_exclusive(true) == host::DisplayResult::ok ? kDdOk : kDdFailed;
  host::display_set_mode(640, 480, 8);
  if (last_result != kDdOk) {
    KyDebugPrintf("from %s (%d) ... ", kModule, __LINE__);
    KyDebugPrintf("Could not set cooperative level.\n");
    return false;
  }
  flags.fetch_or(kSdkDeviceSetUp);
  return true;
}

bool DirectDrawScreen::release_direct_draw() {
  if ((flags.load() & kSdkDeviceSetUp) && device) {
    host::display_set_exclusive(false);
    // Only a 320-wide mode closes the device; after the others it stays open for the next
    // create_direct_draw(). The remembered flag is tested rather than the surface, since reset()
    // may already have dropped the primary before this request runs.
    if (primary_is_mode_x) {
      palette_exists = false;
      if (active.load()) {
        flags.fetch_and(~uint32_t(kSdkSurfacesExist));
        release_primary_and_system();
      }
      host::display_close();
      device = false;
    }
  }
  flags.fetch_and(~uint32_t(kSdkDeviceSetUp));
  return true;
}

void DirectDrawScreen::release_primary_and_system() {
  primary.reset();
  back.reset();
  system_surface.reset();
}

bool DirectDrawScreen::setup_surfaces(int w, int h, int bits) {
  // kSdkSurfacesExist is cleared before the surfaces are touched and set as the last step, so
  // drawing_surface() returns null in between and after each failure.
  flags.fetch_and(~uint32_t(kSdkSurfacesExist));
  if (!(flags.load() & kSdkDeviceSetUp)) return false;
  host::display_wait_vbl();
  if (active.load()) release_primary_and_system();
  if (flags.load() & kSdkSetModeWithSurfaces) {
    host::display_set_exclusive(true);
    if (host::display_set_mode(w, h, bits) != host::DisplayResult::ok) {
      KyErrorLogPrintf("setup_surfaces: Could not set screen res");
      return false;
    }
  }
  // The surface helpers below take their size from these members, so they must be set before
  // either is called.
  width = w;
  height = h;
  if (flags.load() & kSdkBackBuffer) {
    // Losing the back buffer is not fatal. Its flag has to go, though, because swap() and
    // drawing_surface() choose their path by it, and setup_screen() uses it to refuse 320-wide
    // modes.
    if (!setup_dds_double_video()) {
      // continue single-buffered
      static_cast<DirectDrawScreen*>(current_window())->flags.fetch_and(~uint32_t(kSdkBackBuffer));
      if (!setup_single_primary()) return false;
    }
  } else if (!setup_single_primary()) {
    return false;
  }
  // With a system surface, drawing stays off the display until swap() copies it. If none can be
  // created, setting kSdkDrawDirect sends drawing_surface() to the back buffer or the primary
  // instead.
  if (!(flags.load() & kSdkDrawDirect)) {
    if (host::display_create_surface(host::SurfaceKind::system_memory, width, height) ==
        host::DisplayResult::ok)
      system_surface = make_surface(width, height);
    else
      flags.fetch_or(kSdkDrawDirect);  // draw straight into the visible surface instead
  }
  flags.fetch_or(kSdkSurfacesExist);
  return true;
}

bool DirectDrawScreen::setup_dds_double_video() {
  if (host::display_create_surface(host::SurfaceKind::primary, width, height) !=
      host::DisplayResult::ok) {
    KyErrorLogPrintf("setup_dds_double_video: Could not create primary surface");
    return false;
  }
  primary = make_surface(width, height);
  primary_is_mode_x = width == 320;
  // A new primary needs the current palette sent again; after reset() palette_exists is false, so
  // an old palette is not carried into a new mode.
  if (palette_exists) host::display_set_palette(hardware_palette);
  fill_surface(*primary, 0);
  if (host::display_create_surface(host::SurfaceKind::back_buffer, width, height) !=
      host::DisplayResult::ok) {
    KyErrorLogPrintf("setup_dds_double_video: Could not create back buffer");
    // The primary already exists at this point and is dropped again, so that
    // setup_single_primary() can start over.
    if (active.load()) {
      flags.fetch_and(~uint32_t(kSdkSurfacesExist));
      release_primary_and_system();
    }
    return false;
  }
  back = make_surface(width, height);
  return true;
}

bool DirectDrawScreen::setup_single_primary() {
  if (host::display_create_surface(host::SurfaceKind::primary, width, height) !=
      host::DisplayResult::ok)
    return false;
  primary = make_surface(width, height);
  primary_is_mode_x = width == 320;
  last_result = kDdOk;
  if (palette_exists) host::display_set_palette(hardware_palette);
  fill_surface(*primary, 0);
  return last_result == kDdOk;
}

// --- set-up, reset and the mode table --------------------------------------------------------

int DirectDrawScreen::setup_screen(int mode_index) {
  // Has to run before the flags are rewritten, since reset() does nothing once kSdkDeviceSetUp is
  // clear.
  reset();
  uint32_t f = flags.load();
  // Clears the state of the previous set-up but leaves kSdkBackBuffer and kSdkDrawDirect alone:
  // KyScreenSetupMode() has just chosen those. The bits set next include 0x80, which makes
  // setup_surfaces() change the display mode as well.
  f &= ~uint32_t(0x1 | 0x2 | 0x10 | 0x20 | 0x400 | 0x800 | 0x1000);
  f |= 0x40 | 0x80 | 0x100 | 0x200;
  flags.store(f);
  if (screen_start_thread() != 1) {
    KyDebugPrintf("from %s (%d) ... ", kModule, __LINE__);
    KyDebugPrintf("Could not set up the SDK window.\n");
    return 0;
  }
  // The device request must be answered before the mode is checked, because find_video_modes()
  // refuses to list modes without a device.
  if (send_request(kRequestCreateDevice, 0) != 0) return -1;
  if (KyVideoModeAvailable(mode_index) == 0) {
    KyErrorLogPrintf("setup_screen: screen mode not available");
    return -1;
  }
  if (send_request(kRequestSetMode, uint64_t(mode_index)) != 0) return -1;
  const VideoMode& row = video_modes[mode_index];
  // Modes 320 pixels wide work only with a back buffer. Asking for one with a single buffer fails
  // here, and so does a request for two whose back buffer could not be created.
  if (row.width == 320 && !(flags.load() & kSdkBackBuffer)) {
    KyErrorLogPrintf(" Could not setup double buffering for ModeX");
    return -1;
  }
  mode = mode_index;
  pitch = row.width;
  // When drawing goes straight to a video surface, the row length must be that surface's own
  // pitch; otherwise the mode's width serves, for example 640 bytes a row in a 640-wide mode.
  if ((flags.load() & kSdkDrawDirect) && row.width != 320) {
    SurfaceBuffer* video = (flags.load() & kSdkBackBuffer) ? back.get() : primary.get();
    if (!video || host::display_surfaces_lost()) {
      KyErrorLogPrintf("%s", (flags.load() & kSdkBackBuffer)
                                 ? "setup_screen: Could not lock back surface"
                                 : "setup_screen: Could not lock primary surface");
      return -1;
    }
    KyErrorLogPrintf("Changing Pitch from %d to %d", pitch, video->pitch);
    pitch = video->pitch;
  } else {
    KyErrorLogPrintf("Pitch stays at %d", pitch);
  }
  draw_state.draw_flags = 0;
  draw_state.line_colour = 0;
  // Pitch and height come before KySetGraphicsWindow(), which clamps the window against them;
  // stale values would cut the new screen to the old size.
  graphics_window.pitch = pitch;
  graphics_window.physical_height = height;
  graphics_window.screen_width = width;
  graphics_window.screen_height = height;
  draw_state.mode_index = uint16_t(mode);
  graphics_window.screen_buffer = nullptr;
  KySetGraphicsWindow(0, 0, width, height);
  return 1;
}

// Returns 0 when there was nothing to reset, 1 on success and -1 when the window thread reports a
// failure. The palette is forgotten too, so the next mode needs its own.
int DirectDrawScreen::reset() {
  if (!(flags.load() & kSdkDeviceSetUp)) return 0;
  palette_exists = false;
  if (active.load()) {
    flags.fetch_and(~uint32_t(kSdkSurfacesExist));
    release_primary_and_system();
  }
  return send_request(kRequestRelease, 0) == 0 ? 1 : -1;
}

int DirectDrawScreen::find_video_modes() {
  if (!(flags.load() & kSdkDeviceSetUp)) {
    KyErrorLogPrintf("find_video_modes: direct draw not setup");
    return 0;
  }
  host::DisplayMode offered[64];
  int n = host::display_list_modes(offered, 64);
  for (int i = 0; i < n; ++i) {
    // Starts at row 1 to pass over the invalid first row and stops at the zero-width last one. A
    // display mode without a matching row is ignored.
    for (int row = 1; row < kVideoModeRows && video_modes[row].width != 0; ++row) {
      const VideoMode& v = video_modes[row];
      if (v.width == offered[i].width && v.height == offered[i].height &&
          v.bits == offered[i].bits) {
        video_modes[row].available = 1;
        break;
      }
    }
  }
  // This flag offers 320 by 200 in 8 bits even if the display did not list it.
  if (flags.load() & kSdkMode320Available) video_modes[MODE_320_200_8].available = 1;
  return 1;
}

// --- drawing surface ------------------------------------------------------------------------

SurfaceBuffer* DirectDrawScreen::drawing_surface() {
  // The flags are read once so that the whole choice rests on one state. Null means that nothing
  // can be drawn now; otherwise the order is system surface, then back buffer, then primary.
  uint32_t f = flags.load();
  if (!(f & kSdkDeviceSetUp) || !(f & kSdkSurfacesExist)) return nullptr;
  if (!(f & kSdkDrawDirect)) return system_surface.get();
  if (f & kSdkBackBuffer) return back.get();
  return primary.get();
}

void DirectDrawScreen::present_primary() {
  if (primary) host::display_present(primary->pixels.data(), primary->pitch, primary->width,
                                     primary->height);
}

int DirectDrawScreen::lock() {
  SurfaceBuffer* s = drawing_surface();
  if (!s) return -1;
  // A second lock from the thread that holds the first could never be granted.
  if (lock_counter.load() != 0 && lock_owner.load() == std::this_thread::get_id()) return -1;
  while (lock_counter.load() != 0) host::sleep_ms(1);
  // Lost surfaces are restored, but this lock still fails, before the counter is raised. The
  // caller owes no unlock and may simply try again.
  if (host::display_surfaces_lost()) {
    last_result = kDdSurfaceLost;
    restore_surfaces();
    graphics_window.screen_buffer = nullptr;
    graphics_window.window_origin = 0;
    return -1;
  }
  last_result = kDdOk;
  s->locked = true;
  graphics_window.screen_buffer = s->pixels.data();
  lock_counter.fetch_add(1);
  lock_owner.store(std::this_thread::get_id());
  // The pitch is taken from the surface actually locked. Under 320 by 200 emulation the window
  // says 320 while the surface may be 640 wide, and drawing with 320 would put rows in the wrong
  // place.
  graphics_window.pitch = s->pitch;
  // Recomputed because the pitch may just have changed: a window at (10, 5) on a 640-byte pitch
  // starts at 5 * 640 + 10 = 3210.
  graphics_window.window_origin =
      int64_t(graphics_window.window_y) * s->pitch + graphics_window.window_x;
  return 1;
}

int DirectDrawScreen::unlock() {
  SurfaceBuffer* s = drawing_surface();
  if (!s) {
    KyDebugPrintf("from %s (%d) ... ", kModule, __LINE__);
    KyDebugPrintf("ERROR no valid wscreen.\n");
    return 0;
  }
  // Whatever the outcome, the lock is over: a counter left up would make every
  // later lock wait for ever.
  lock_counter.store(0);
  if (host::display_surfaces_lost()) {
    s->locked = false;
    restore_surfaces();
    return 1;
  }
  // An unlock without a lock is only logged and still returns 1; 0 is kept for the case without a
  // drawing surface.
  if (!s->locked) KyDebugPrintf("surface not locked in unlock()");
  s->locked = false;
  graphics_window.screen_buffer = nullptr;
  graphics_window.window_origin = 0;
  return 1;
}

int DirectDrawScreen::clear(uint8_t colour) {
  SurfaceBuffer* s = drawing_surface();
  if (!s) {
    KyDebugPrintf("ERROR no valid wscreen.\n");
    return 0;
  }
  if (host::display_surfaces_lost()) {
    restore_surfaces();
    return 0;
  }
  fill_surface(*s, colour);
  // Only the primary is visible at once; a cleared system surface or back buffer shows at the next
  // swap().
  if (s == primary.get()) present_primary();
  return 1;
}

// The rectangle is ignored and the whole drawing surface is cleared.
int DirectDrawScreen::clear_back(int, int, int, int, uint8_t colour) { return clear(colour); }

int DirectDrawScreen::swap() {
  uint32_t f = flags.load();
  if (!(f & kSdkSurfacesExist) || !primary) return 0;
  if (host::display_surfaces_lost()) {
    restore_surfaces();
    return 0;
  }
  bool emulating = f & kSdkEmulating320;
  if (f & kSdkBackBuffer) {
    if (!back) return 0;
    // The finished frame is moved from the system surface to the back buffer first. Under
    // emulation only its top left 320 by 200 pixels hold the picture, and they are stretched over
    // the whole buffer.
    if (!(f & kSdkDrawDirect) && system_surface) {
      if (emulating)
        stretch_rect(*system_surface, 0, 0, 320, 200, *back, 0, 0, back->width, back->height);
      else
        copy_rect(*system_surface, 0, 0, system_surface->width, system_surface->height, *back, 0,
                  0, false);
    }
    // The pixel storage changes hands without a copy. The back buffer then holds the previously
    // shown frame, so a game that draws directly must not expect its latest picture there, nor
    // keep a pixel address from before the swap.
    std::swap(primary->pixels, back->pixels);
    present_primary();
    return 1;
  }
  if (!(f & kSdkDrawDirect) && system_surface) {
    if (emulating)
      stretch_rect(*system_surface, 0, 0, 320, 200, *primary, 0, 40, 640, 400);
    else
      copy_rect(*system_surface, 0, 0, system_surface->width, system_surface->height, *primary, 0,
                0, false);
  }
  present_primary();
  return 1;
}

int DirectDrawScreen::swap_box(int x, int y, int left, int top, int right, int bottom) {
  SurfaceBuffer* s = drawing_surface();
  if (!s || !primary) return 1;
  if (host::display_surfaces_lost()) {
    restore_surfaces();
    return -1;
  }
  // Copies from (left, top) of the drawing surface to (x, y) of the visible one, without
  // exchanging buffers. The right and bottom edges are exclusive: left = 10 and right = 20 give 10
  // columns. When drawing already goes to the primary, presenting is enough.
  if (s != primary.get()) copy_rect(*s, left, top, right - left, bottom - top, *primary, x, y, false);
  present_primary();
  return 1;
}

int32_t DirectDrawScreen::restore_surfaces() {
  if (!(flags.load() & kSdkSurfacesExist)) return last_result;
  if (host::display_surfaces_lost()) {
    last_result = host::display_restore_surfaces() == host::DisplayResult::ok ? kDdOk : kDdFailed;
    // The palette is sent again along with the restored surfaces. Callers such as swap() and
    // clear() still report failure for this round, so the frame has to be repeated.
    if (palette_exists) host::display_set_palette(hardware_palette);
  }
  return last_result;
}

int DirectDrawScreen::wait_vbl() {
  // While the window is not active this returns at once, so a loop cannot rely on it alone for its
  // pace.
  if (active.load()) host::display_wait_vbl();
  return 1;
}

// --- the pointer's surfaces ---------------------------------------------------------------

int DirectDrawScreen::create_surface(OffscreenSurface& s, int w, int h) {
  // The fields are reset before anything can fail. After a failure the sizes are filled in but the
  // surface is null, which blit_surface() and describe_surface() answer with -1 and null.
  s.width = w;
  s.height = h;
  s.lock_count = 0;
  s.pitch = 0;
  s.surface.reset();
  if (w <= 0 || h <= 0 ||
      host::display_create_surface(host::SurfaceKind::offscreen, w, h) != host::DisplayResult::ok)
    return -1;
  s.surface = make_surface(w, h);
  return 1;
}

int DirectDrawScreen::release_surface(OffscreenSurface& s) {
  s.surface.reset();
  return 1;
}

int DirectDrawScreen::blit_surface(OffscreenSurface& s, int x, int y, int left, int top,
                                   int right, int bottom, uint32_t blit_flags) {
  SurfaceBuffer* screen = (blit_flags & kBlitPrimary) ? primary.get() : drawing_surface();
  // drawing_surface() is asked even for a blit to the primary, because it also checks that the
  // device and the surfaces are set up.
  if (!screen || !drawing_surface() || !s.surface) return -1;
  int w = right - left, h = bottom - top;
  // Without kBlitToScreen the copy runs the other way, from the screen into the offscreen surface.
  // (x, y) is the screen position in both directions, so the same arguments can save a patch of
  // background and put it back. The colour key applies only towards the screen.
  if (blit_flags & kBlitToScreen)
    copy_rect(*s.surface, left, top, w, h, *screen, x, y, blit_flags & kBlitColourKey);
  else
    copy_rect(*screen, x, y, w, h, *s.surface, left, top, false);
  return 1;
}

uint8_t* DirectDrawScreen::describe_surface(OffscreenSurface& s) {
  if (!s.surface) return nullptr;
  ++s.lock_count;
  s.pitch = s.surface->pitch;
  return s.surface->pixels.data();
}

int DirectDrawScreen::unlock_surface(OffscreenSurface& s) {
  if (s.lock_count == 0) return -1;
  // One unlock ends all outstanding describe_surface() calls, however many there were; a second
  // unlock in a row returns -1.
  s.lock_count = 0;
  return 1;
}

void DirectDrawScreen::emulate_320x200(int on) {
  bool is_on = flags.load() & kSdkEmulating320;
  // Repeating the current state must do nothing: a second switch-on would overwrite emulation_save
  // with the emulated sizes, and the real ones would be lost.
  if (bool(on) == is_on) return;
  // Refused while the surface is locked, as the code holding the lock is drawing with the present
  // pitch and origin.
  if (graphics_window.screen_buffer) return;
  if (on) {
    // Emulation needs a screen larger than 320 by 200 in both directions; otherwise the request is
    // silently dropped.
    if (width <= 320 || height <= 200) return;
    flags.fetch_or(kSdkEmulating320);
    emulation_save = {graphics_window,        draw_state.pointer_area_width,
                      draw_state.pointer_area_height, draw_state.draw_flags,
                      draw_state.mode_index,  width,
                      height};
    // Only the reported sizes shrink; the surfaces keep their real size, and swap() does the
    // enlarging.
    width = 320;
    height = 200;
    graphics_window.screen_width = 320;
    graphics_window.screen_height = 200;
    graphics_window.pitch = 320;
    graphics_window.physical_height = 200;
    KySetGraphicsWindow(0, 0, 320, 200);
    KyMouseSetArea(0, 0, 320, 200);
  } else {
    flags.fetch_and(~uint32_t(kSdkEmulating320));
    graphics_window = emulation_save.window;
    draw_state.pointer_area_width = emulation_save.area_width;
    draw_state.pointer_area_height = emulation_save.area_height;
    draw_state.draw_flags = emulation_save.draw_flags;
    draw_state.mode_index = emulation_save.mode_index;
    width = emulation_save.width;
    height = emulation_save.height;
  }
}

// --- game-facing functions ------------------------------------------------------------------

int KyScreenSetupMode(int mode, int, int, const uint8_t* palette, int buffers, int direct) {
  // Checked before anything changes, so a bad mode number leaves the current screen running.
  if (mode <= 0 || mode >= kVideoModeRows || video_modes[mode].width == 0) return -1;
  DirectDrawScreen* screen = current_screen();
  if (!screen) screen = new DirectDrawScreen();
  PointerSnapshot saved = pointer_hide_for_mode_change();
  screen->reset();
  // These choices have to be made before setup_screen(), which keeps both bits and builds the
  // surfaces by them.
  if (buffers > 1)
    screen->flags.fetch_or(kSdkBackBuffer);
  else
    screen->flags.fetch_and(~uint32_t(kSdkBackBuffer));
  if (direct)
    screen->flags.fetch_or(kSdkDrawDirect);
  else
    screen->flags.fetch_and(~uint32_t(kSdkDrawDirect));
  if (screen->setup_screen(mode) != 1) {
    // A failed set-up leaves no half-built screen: the pointer's sprite is removed and the screen
    // reset before -1 is returned.
    KyMouseSetSprite(nullptr);
    screen->reset();
    return -1;
  }
  // Comes after the set-up because reset() discards the palette; a null palette sets none.
  if (palette) KyPaletteSet(palette);
  const VideoMode& row = video_modes[mode];
  graphics_window.first_word = 0;
  graphics_window.window_origin = 0;
  draw_state.mode_index = uint16_t(mode);
  graphics_window.screen_width = graphics_window.pitch = row.width;
  graphics_window.screen_height = graphics_window.physical_height = row.height;
  draw_state.draw_flags = 0;
  draw_state.line_colour = 0;
  KySetGraphicsWindow(0, 0, row.width, row.height);
  pointer_restore_after_mode_change(saved);
  return 1;
}

int KyScreenClear(uint8_t colour) {
  DirectDrawScreen* s = current_screen();
  if (!s) return -1;
  return s->clear(colour) ? 1 : -1;
}

int KyScreenLock() {
  DirectDrawScreen* s = current_screen();
  return s ? s->lock() : -1;
}

int KyScreenUnlock() {
  DirectDrawScreen* s = current_screen();
  if (!s) return -1;
  return s->unlock() == 0 ? -1 : 1;
}

int KyScreenSwap() {
  DirectDrawScreen* s = current_screen();
  if (!s) return -1;
  // The pointer is drawn into the frame for the swap and taken out again afterwards, even if
  // swap() failed, so it does not stay behind in the game's picture.
  if (pointer_draw_into_frame() != 1) return -1;
  int shown = s->swap();
  pointer_remove_from_frame();
  return shown ? 1 : -1;
}

int KyScreenReset() {
  DirectDrawScreen* s = current_screen();
  if (!s) return -1;
  KyMouseSetSprite(nullptr);
  return s->reset() == 0 ? -1 : 1;
}

int KyScreenFindVideoModes() {
  DirectDrawScreen* s = current_screen();
  if (!s) return -1;
  return s->find_video_modes() == 1 ? 1 : -1;
}

int KyScreenWaitVbl() {
  DirectDrawScreen* s = current_screen();
  return s ? s->wait_vbl() : -1;
}

uint32_t KyVideoModeAvailable(int mode) {
  if (mode < 0 || mode >= kVideoModeRows) return 0;
  if (!modes_enumerated) {
    // A failed enumeration is not remembered, so asking again after the device has been set up can
    // still succeed.
    if (KyScreenFindVideoModes() != 1) return 0;
    modes_enumerated = true;
  }
  return video_modes[mode].available;
}

int KySetGraphicsWindow(int32_t x, int32_t y, int32_t width, int32_t height) {
  // The corners are worked out in 64 bits so that x + width cannot overflow. A negative size
  // extends to the left or upwards: x = 100 with width = -30 covers columns 70 to 100.
  int64_t left = x, top = y;
  int64_t right = int64_t(x) + width, bottom = int64_t(y) + height;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  int64_t max_x = graphics_window.pitch, max_y = graphics_window.physical_height;
  // The window is cut to the surface: x = 600 with width = 100 on a pitch of 640 leaves columns
  // 600 to 640, a width of 40. One lying wholly outside becomes empty, not an error.
  left = std::clamp<int64_t>(left, 0, max_x);
  right = std::clamp<int64_t>(right, 0, max_x);
  top = std::clamp<int64_t>(top, 0, max_y);
  bottom = std::clamp<int64_t>(bottom, 0, max_y);
  graphics_window.window_x = int32_t(left);
  graphics_window.window_y = int32_t(top);
  graphics_window.window_width = int32_t(right - left);
  graphics_window.window_height = int32_t(bottom - top);
  graphics_window.window_origin = int64_t(y) * graphics_window.pitch + x;
  return 1;
}
