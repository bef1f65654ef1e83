#pragma once
// Program entry, the window object and its window thread.
//
// The window thread creates the window, runs its message loop and performs the
// screen object's three private requests (device set-up, release, mode set-up), so
// every display set-up call runs on the thread that owns the window, while the game
// thread draws, locks and swaps.
#include <atomic>
#include <cstdint>

#include "host/window.h"

// The game's own main (start-up), handed to the entry by the program: the platform
// library knows nothing of the game above it.
using GameMain = int (*)(int word_count, char** words);

// --- program entry ---------------------------------------------------------------

struct CommandLine {
  static constexpr int kBufferSize = 260;
  char buffer[kBufferSize];  // the copy, with the words' ends overwritten by zeros
  uint16_t word_count;
  char* words[kBufferSize];
};

// Splits (a copy of at most 259 characters of) `line` into words: blanks and tabs
// separate words; a word that starts with a double quote runs to the next double
// quote (or the end) and loses its quotes; there are no escapes.
void split_command_line(const char* line, CommandLine& out);

// Builds the process command line from main's arguments: words joined by blanks,
// a word holding a blank or tab enclosed in double quotes.
void join_arguments(int argc, char** argv, char* out, int out_size);

// The entry: splits the command line, runs the game's main with its words, then
// releases the display and deletes the window object. Returns what the game's main
// returned: 0, or the status of a start-up failure, so that the program's exit code
// tells it.
int KyWinMain(const char* command_line, GameMain game_main);

// Releases the display and deletes the window object, if one exists (what the entry
// does after the game's main; the tests call it between cases).
void KyReleaseWindow();

// --- polled flags ----------------------------------------------------------------

// 1 while the user has not asked to close the window, else 0.
int KyAppIsRunning();
// The window object's active flag (1 or 0), or -1 when no window object exists.
int KyAppIsActive();
void KySetWindowIconId(uint16_t id);

// --- the window object -------------------------------------------------------------

enum SdkWindowFlags : uint32_t {
  kSdkDeviceSetUp = 0x1,
  kSdkSurfacesExist = 0x2,
  kSdkBackBuffer = 0x4,
  kSdkDrawDirect = 0x8,
  kSdkPaletteAllowed = 0x40,
  kSdkSetModeWithSurfaces = 0x80,
  kSdkMode320Available = 0x400,
  kSdkEmulating320 = 0x2000,
};

struct OffscreenSurface;
struct Sprite;

// The abstract window object; its one concrete class is DirectDrawScreen (Sddsdk).
class SdkWindow {
 public:
  SdkWindow();
  virtual ~SdkWindow();  // slot 0, screen_dtor
  SdkWindow(const SdkWindow&) = delete;
  SdkWindow& operator=(const SdkWindow&) = delete;

  virtual int screen_start_thread() = 0;
  virtual int64_t screen_window_proc(const host::WindowMessage& m) = 0;
  virtual int find_video_modes() = 0;
  virtual int get_palette(uint8_t* buffer, int first, int count) = 0;
  virtual int set_palette(const uint8_t* palette, int first, int count) = 0;
  virtual int setup_screen(int mode) = 0;
  virtual int lock() = 0;
  virtual int unlock() = 0;
  virtual int clear(uint8_t colour) = 0;
  virtual int clear_back(int, int, int, int, uint8_t colour) = 0;
  virtual int swap() = 0;
  virtual int reset() = 0;
  virtual int32_t restore_surfaces() = 0;
  virtual int wait_vbl() = 0;
  virtual int swap_box(int x, int y, int left, int top, int right, int bottom) = 0;
  virtual int create_surface(OffscreenSurface& s, int width, int height) = 0;
  virtual int release_surface(OffscreenSurface& s) = 0;
  virtual int blit_surface(OffscreenSurface& s, int x, int y, int left, int top, int right,
                           int bottom, uint32_t flags) = 0;
  virtual uint8_t* describe_surface(OffscreenSurface& s) = 0;
  virtual int unlock_surface(OffscreenSurface& s) = 0;
  virtual void emulate_320x200(int on) {}

  const char* title;
  const char* class_name;
  std::atomic<uint32_t> flags;
  std::atomic<bool> window_exists;  // the window handle: set once the window thread made it
  std::atomic<int32_t> active;
};

// The current window object, or null.
SdkWindow* current_window();

// The private requests the screen object posts to its window thread (answered
// with 0 for success or kRequestFailed in the result word).
enum SdkRequest : uint32_t {
  kRequestCreateDevice = host::kMsgUser + 100,
  kRequestRelease = host::kMsgUser + 101,
  kRequestSetMode = host::kMsgUser + 102,
};
constexpr int32_t kRequestFailed = int32_t(0x80004005u);

// The window thread's hand-shake words and the quit word, for the window procedure.
extern std::atomic<int32_t> request_pending;
extern std::atomic<int32_t> request_result;
extern std::atomic<int32_t> quit_word;

// The window name buffer: class name and title.
extern char window_name[128];
extern uint16_t window_icon_id;

