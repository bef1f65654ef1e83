#pragma once
// The screen object: the full-screen 8-bit display mode, its surfaces, the palette
// and the drawing buffer that every drawing routine writes into, reached by the
// game through the Ky screen functions.
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "platform/Kywin.h"

// --- the display-mode table ---------------------------------------------------------

struct VideoMode {
  uint16_t width;
  uint16_t height;
  uint16_t bits;
  uint32_t available;  // 1 when the display offers the mode (worked out at run time)
  uint32_t bios_mode;
  char name[24];
};

enum VideoModeIndex : int {
  MODE_INVALID = 0,
  MODE_320_200_8 = 1,
  MODE_640_400_8 = 10,
  MODE_640_480_8 = 13,
  kVideoModeRows = 29,
};

extern VideoMode video_modes[kVideoModeRows];

// --- the drawing records ------------------------------------------------------------

struct GraphicsWindow {
  uint32_t first_word;
  uint8_t* screen_buffer;        // the drawing surface's memory while locked, else null
  const uint8_t* ghost_table;    // 256 x 256 blend table
  const uint8_t* fade_tables;    // 64 tables of 256 colour indices
  int64_t window_origin;         // offset of the window's corner in the screen buffer
  const Sprite* pointer_sprite;
  int32_t screen_width;
  int32_t screen_height;
  int32_t pitch;                 // the physical width
  int32_t physical_height;
  int32_t window_x;
  int32_t window_y;
  int32_t window_width;
  int32_t window_height;
  int32_t pointer_area_x;
  int32_t pointer_area_y;
};

// The mouse fields are written by the window thread and read by the game thread.
struct DrawState {
  int32_t pointer_area_width;
  int32_t pointer_area_height;
  std::atomic<int32_t> press_x, press_y;
  std::atomic<int32_t> pointer_x, pointer_y;
  std::atomic<int32_t> release_x, release_y;
  std::atomic<uint8_t> left_pressed, right_pressed, middle_pressed;
  std::atomic<uint8_t> left_held, right_held, middle_held;
  std::atomic<uint8_t> left_released, middle_released, right_released;
  uint16_t draw_flags;
  uint16_t mode_index;
  uint8_t line_colour;
};

extern GraphicsWindow graphics_window;
extern DrawState draw_state;

// The window's top-left corner in the screen buffer, or null while unlocked or when
// the corner lies outside the buffer.
uint8_t* graphics_window_origin();

// --- surfaces -----------------------------------------------------------------------

// The memory of one surface of the screen object.
struct SurfaceBuffer {
  std::vector<uint8_t> pixels;
  int32_t width = 0;
  int32_t height = 0;
  int32_t pitch = 0;
  bool locked = false;
};

// A small surface of the pointer code (sprite and save-under).
struct OffscreenSurface {
  std::unique_ptr<SurfaceBuffer> surface;
  uint32_t unused = 0;
  int32_t lock_count = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t pitch = 0;
};

// blit_surface flags
enum BlitFlags : uint32_t {
  kBlitPrimary = 0x2,
  kBlitColourKey = 0x4,
  kBlitToScreen = 0x8,
  kBlitWait = 0x10,
};

// Results of the device operations, as the screen object tells them apart.
enum DdResult : int32_t {
  kDdOk = 0,
  kDdFailed = int32_t(0x80004005u),
  kDdSurfaceLost = int32_t(0x887601C2u),
  kDdNotLocked = int32_t(0x887602A0u),
  kDdSurfaceBusy = int32_t(0x887601AEu),
};

struct WindowThread {
  std::atomic<bool> running{false};  // the window exists and its loop runs
  std::atomic<bool> ended{false};    // the thread function has returned
};

class DirectDrawScreen final : public SdkWindow {
 public:
  DirectDrawScreen();
  ~DirectDrawScreen() override;

  int screen_start_thread() override;
  int64_t screen_window_proc(const host::WindowMessage& m) override;
  int find_video_modes() override;
  int get_palette(uint8_t* buffer, int first, int count) override;
  int set_palette(const uint8_t* palette, int first, int count) override;
  int setup_screen(int mode) override;
  int lock() override;
  int unlock() override;
  int clear(uint8_t colour) override;
  int clear_back(int, int, int, int, uint8_t colour) override;
  int swap() override;
  int reset() override;
  int32_t restore_surfaces() override;
  int wait_vbl() override;
  int swap_box(int x, int y, int left, int top, int right, int bottom) override;
  int create_surface(OffscreenSurface& s, int width, int height) override;
  int release_surface(OffscreenSurface& s) override;
  int blit_surface(OffscreenSurface& s, int x, int y, int left, int top, int right, int bottom,
                   uint32_t flags) override;
  uint8_t* describe_surface(OffscreenSurface& s) override;
  int unlock_surface(OffscreenSurface& s) override;
  void emulate_320x200(int on) override;

  // The private requests, on the window thread.
  bool create_direct_draw();
  bool release_direct_draw();
  bool setup_surfaces(int width, int height, int bits);
  // Posts a request and waits for its answer (0 success).
  int32_t send_request(SdkRequest request, uint64_t wparam);

  // The surface drawn into, or null (see the flags word).
  SurfaceBuffer* drawing_surface();
  // Shows the primary surface's picture.
  void present_primary();

  std::unique_ptr<SurfaceBuffer> back;            // null when single-buffered
  std::unique_ptr<SurfaceBuffer> system_surface;  // null when drawing into video memory
  bool palette_exists = false;
  int32_t last_result = 0;
  bool primary_is_mode_x = false;
  int32_t mode = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t pitch = 0;
  std::shared_ptr<WindowThread> thread_state;
  std::thread thread;
  bool device = false;
  std::unique_ptr<SurfaceBuffer> primary;
  uint8_t hardware_palette[768] = {};

 private:
  bool setup_dds_double_video();
  bool setup_single_primary();
  void release_primary_and_system();
  void end_window_thread();
};

// --- game-facing functions ----------------------------------------------------------

int KyScreenSetupMode(int mode, int width, int height, const uint8_t* palette, int buffers,
                      int direct);
int KyScreenClear(uint8_t colour);
int KyScreenLock();
int KyScreenUnlock();
int KyScreenSwap();
int KyScreenReset();
int KyScreenFindVideoModes();
int KyScreenWaitVbl();
uint32_t KyVideoModeAvailable(int mode);
int KySetGraphicsWindow(int32_t x, int32_t y, int32_t width, int32_t height);

// The screen object, or null.
DirectDrawScreen* current_screen();

// Forgets which modes the display offers, so the next KyVideoModeAvailable asks
// again (the tests change what the display offers between cases).
void screen_forget_video_modes();
