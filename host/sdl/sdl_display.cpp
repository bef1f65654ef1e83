// The SDL display: every 8-bit mode of the table is offered and scaled to the
// window; frames are shown through the palette by the window thread.
#include <algorithm>
#include <cstring>

#include "host/clock.h"
#include "host/display.h"
#include "host/sdl/present8.h"
#include "host/sdl/sdl_state.h"
#include "host/sdl/sdl_testing.h"

namespace host::sdl {
namespace {

// display_set_mode accepts only an exact match of width, height and depth from this table, and
// display_list_modes reports it in this order.
constexpr DisplayMode kOffered[] = {
    {320, 200, 8}, {320, 240, 8}, {512, 384, 8},   {640, 400, 8},   {640, 480, 8},
    {800, 600, 8}, {1024, 768, 8}, {1280, 1024, 8}, {1600, 1200, 8},
};

bool open_device = false;

// Guards only the record below, apart from the shared state's mutex, so reading the record does
// not hold up a thread that is handing over a frame.
std::mutex rendered_mutex;
RenderedFrame rendered{0, 0, 0, 0, 0};

}  // namespace

RenderedFrame rendered_frame() {
  std::lock_guard lock(rendered_mutex);
  return rendered;
}

// A texture of the right size is kept, so setting the same mode again costs nothing. The logical
// size set with a new one makes SDL scale the picture to the window and report mouse positions in
// the mode's own pixels.
bool make_texture(int width, int height) {
  auto& s = state();
  if (!s.renderer) return false;
  if (s.texture && s.texture_width == width && s.texture_height == height) return true;
  if (s.texture) SDL_DestroyTexture(s.texture);
  s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888,
                                SDL_TEXTUREACCESS_STREAMING, width, height);
  // On failure the recorded size goes to 0 with the texture, so the next call cannot take the old
  // size for a match.
  s.texture_width = s.texture ? width : 0;
  s.texture_height = s.texture ? height : 0;
  if (!s.texture) return false;
  SDL_RenderSetLogicalSize(s.renderer, width, height);
  return true;
}

void render_frame() {
  auto& s = state();
  // Only the window thread renders; keeping its copy of the frame saves an allocation of
  // the whole picture (and the page faults of fresh memory) every frame.
  static std::vector<uint8_t> frame;
  std::array<uint8_t, 768> palette;
  int width, height;
  {
    std::lock_guard lock(s.mutex);
    // Cleared under the same lock as the copy: a frame or palette handed over afterwards sets it
    // again and gets its own drawing, where clearing it later could lose that change.
    s.dirty = false;
    frame = s.frame;
    palette = s.palette;
    width = s.frame_width;
    height = s.frame_height;
  }
  if (!s.renderer) return;
  SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
  SDL_RenderClear(s.renderer);
  // After a mode change the last frame may still have the old size. It is then left out and the
  // window shows black until a frame of the new size arrives.
  if (s.texture && width == s.texture_width && height == s.texture_height && width > 0) {
    void* pixels;
    int pitch;
    if (SDL_LockTexture(s.texture, nullptr, &pixels, &pitch) == 0) {
      uint32_t lut[256];
      palette_to_argb(palette.data(), lut);
      // The texture's pitch is in bytes and may exceed the row's own length; the converter wants
      // it in 32-bit words. A 640-pixel row with a pitch of 2,560 bytes gives 640.
      convert_8bit_frame(frame.data(), width, width, height, lut, static_cast<uint32_t*>(pixels),
                         pitch / 4);
      {
        std::lock_guard lock(rendered_mutex);
        const auto* argb = static_cast<const uint32_t*>(pixels);
        // Must come before the unlock, after which the pixel pointer is no longer valid. At 640 x
        // 480 the centre is row 240, column 320.
        rendered = {rendered.count + 1, width, height, argb[0],
                    argb[(height / 2) * (pitch / 4) + width / 2]};
      }
      SDL_UnlockTexture(s.texture);
      SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
    }
  }
  SDL_RenderPresent(s.renderer);
}

}  // namespace host::sdl

namespace host {

using host::sdl::state;

// Fails until window_create has marked the window as existing; display_set_mode and
// display_set_exclusive in turn fail until this has succeeded.
DisplayResult display_open() {
  std::lock_guard lock(state().mutex);
  if (!state().exists) return DisplayResult::failed;
  host::sdl::open_device = true;
  return DisplayResult::ok;
}

void display_close() { host::sdl::open_device = false; }

DisplayResult display_set_exclusive(bool) {
  return host::sdl::open_device ? DisplayResult::ok : DisplayResult::failed;
}

// Returns how many modes were written, not how many there are: a capacity of 4 gives the first
// four and returns 4.
int display_list_modes(DisplayMode* out, int capacity) {
  int n = 0;
  for (const auto& m : host::sdl::kOffered)
    if (n < capacity) out[n++] = m;
  return n;
}

DisplayResult display_set_mode(int width, int height, int bits) {
  if (!host::sdl::open_device) return DisplayResult::failed;
  bool offered = false;
  for (const auto& m : host::sdl::kOffered)
    offered |= m.width == width && m.height == height && m.bits == bits;
  // This makes SDL calls, so a mode must be set on the window thread. It comes before the lock,
  // and when it fails the recorded mode stays as it was.
  if (!offered || !host::sdl::make_texture(width, height)) return DisplayResult::failed;
  std::lock_guard lock(state().mutex);
  state().mode_width = width;
  state().mode_height = height;
  state().dirty = true;
  return DisplayResult::ok;
}

// Nothing is allocated: only the size is checked, since frames arrive through display_present.
DisplayResult display_create_surface(SurfaceKind, int width, int height) {
  return width > 0 && height > 0 ? DisplayResult::ok : DisplayResult::failed;
}

bool display_surfaces_lost() { return false; }
DisplayResult display_restore_surfaces() { return DisplayResult::ok; }

void display_present(const uint8_t* pixels, int32_t pitch, int width, int height) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.frame.resize(size_t(width) * size_t(height));
  // Rows are packed without padding, which lets render_frame use the width as the source pitch.
  // The caller's pitch may be larger than the width.
  for (int y = 0; y < height; ++y)
    std::memcpy(s.frame.data() + size_t(y) * size_t(width), pixels + ptrdiff_t(y) * pitch,
                size_t(width));
  s.frame_width = width;
  s.frame_height = height;
  s.dirty = true;
  host::sdl::wake_window_thread();
}

void display_set_palette(const uint8_t rgb[768]) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  std::copy_n(rgb, 768, s.palette.begin());
  // A palette change alone redraws the last frame in the new colours, so fades need no new pixels.
  s.dirty = true;
  host::sdl::wake_window_thread();
}

void display_wait_vbl() {
  // a 60 Hz display: wait for the start of the next refresh
  uint32_t now = host::clock_ms();
  // Whole division makes this 16 ms. At clock 1,000 the remainder is 8, so the wait is 8 ms;
  // exactly on a multiple of 16 it is a full 16, never 0.
  uint32_t period_ms = 1000 / 60;
  host::sleep_ms(period_ms - now % period_ms);
}

}  // namespace host
