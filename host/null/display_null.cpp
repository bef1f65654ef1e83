/*
 * Keeps a display in memory: presents and palette changes become copies in short histories that
 * tests can look at, hash or write as PNG. The functions in namespace host are what the program
 * calls, and those in host::null let a test steer and inspect them. Both work on one NullDisplay
 * behind one mutex. A set-up step first asks should_fail, so a test can make a chosen step fail a
 * set number of times. Each present also passes its frame number to the scripted input.
 */
#include "host/null/display_null.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <mutex>

#include "host/null/input_null.h"

namespace host::null {
namespace {

constexpr size_t kFramesKept = 8;
constexpr size_t kPalettesKept = 64;

constexpr DisplayMode kOffered[] = {
    {320, 200, 8}, {320, 240, 8}, {512, 384, 8},   {640, 400, 8},   {640, 480, 8},
    {800, 600, 8}, {1024, 768, 8}, {1280, 1024, 8}, {1600, 1200, 8},
};

// palette is the one in force now, while palettes is the history of those set. frames_shown and
// palettes_set go on counting after old entries have left the histories.
struct NullDisplay {
  std::mutex mutex;
  bool open = false;
  bool exclusive = false;
  bool lost = false;
  DisplayMode mode{0, 0, 0};
  // Failures still to come, indexed by DisplayStep.
  int fail[size_t(DisplayStep::count)] = {};
  std::vector<DisplayMode> hidden;
  uint32_t frames_shown = 0;
  std::deque<Frame> frames;
  uint32_t palettes_set = 0;
  std::array<uint8_t, 768> palette{};
  std::deque<std::array<uint8_t, 768>> palettes;
  uint32_t vbl_waits = 0;
};

NullDisplay& disp() {
  static NullDisplay d;
  return d;
}

// Consumes one injected failure of the step; caller holds the mutex.
bool should_fail(DisplayStep step) {
  int& n = disp().fail[size_t(step)];
  if (n <= 0) return false;
  --n;
  return true;
}

// Reads the list without locking; the caller holds the mutex.
bool is_hidden(const DisplayMode& m) {
  for (auto& h : disp().hidden)
    if (h.width == m.width && h.height == m.height && h.bits == m.bits) return true;
  return false;
}

}  // namespace

void display_fail(DisplayStep step, int times) {
  std::lock_guard lock(disp().mutex);
  // Replaces the remaining count instead of adding to it, so 0 cancels failures not yet used.
  disp().fail[size_t(step)] = times;
}

void display_lose_surfaces() {
  std::lock_guard lock(disp().mutex);
  disp().lost = true;
}

void display_hide_mode(int width, int height, int bits, bool hidden) {
  std::lock_guard lock(disp().mutex);
  auto& list = disp().hidden;
  DisplayMode m{uint16_t(width), uint16_t(height), uint16_t(bits)};
  // The old entry goes first, so hiding a mode twice leaves one entry and showing it once is
  // enough.
  std::erase_if(list, [&](const DisplayMode& h) {
    return h.width == m.width && h.height == m.height && h.bits == m.bits;
  });
  if (hidden) list.push_back(m);
}

bool display_is_open() {
  std::lock_guard lock(disp().mutex);
  return disp().open;
}
bool display_is_exclusive() {
  std::lock_guard lock(disp().mutex);
  return disp().exclusive;
}
DisplayMode display_current_mode() {
  std::lock_guard lock(disp().mutex);
  return disp().mode;
}

uint32_t display_frames_shown() {
  std::lock_guard lock(disp().mutex);
  return disp().frames_shown;
}

// The pointer leads into the history itself. Adding at the front of a deque does not move the
// other elements, so it stays good until the frame drops off the end: the newest frame is gone at
// the eighth present after it, or at display_reset. The same frame's index grows by one with each
// present.
const Frame* display_frame(int back) {
  std::lock_guard lock(disp().mutex);
  if (back < 0 || size_t(back) >= disp().frames.size()) return nullptr;
  return &disp().frames[size_t(back)];
}

uint32_t display_palettes_set() {
  std::lock_guard lock(disp().mutex);
  return disp().palettes_set;
}

// The pointer lasts as for display_frame, but with 64 palettes kept.
const std::array<uint8_t, 768>* display_palette(int back) {
  std::lock_guard lock(disp().mutex);
  if (back < 0 || size_t(back) >= disp().palettes.size()) return nullptr;
  return &disp().palettes[size_t(back)];
}

uint32_t display_vbl_waits() {
  std::lock_guard lock(disp().mutex);
  return disp().vbl_waits;
}

// Each byte is xored in and the result multiplied, as in FNV-1a. Colours are hashed rather than
// indices, so two frames that look the same hash the same even if their palettes are ordered
// differently.
uint64_t frame_hash(const Frame& f) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint8_t b) {
    h ^= b;
    h *= 1099511628211ull;
  };
  // The size goes in first, so a 2 x 8 and an 8 x 2 frame with the same run of colours do not feed
  // in the same bytes.
  for (int i = 0; i < 4; ++i) mix(uint8_t(f.width >> (8 * i)));
  for (int i = 0; i < 4; ++i) mix(uint8_t(f.height >> (8 * i)));
  for (uint8_t p : f.pixels) {
    mix(f.palette[p * 3u]);
    mix(f.palette[p * 3u + 1]);
    mix(f.palette[p * 3u + 2]);
  }
  return h;
}

namespace {

// Highest byte first, the order PNG uses for its numbers.
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

void put_chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  put32(out, uint32_t(data.size()));
  // Taken after the length is written, because a PNG chunk's checksum covers the type and the data
  // but not the length.
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0, out.data() + start, uInt(out.size() - start));
  put32(out, uint32_t(crc));
}

}  // namespace

bool frame_write_png(const Frame& f, const std::string& path) {
  if (f.width <= 0 || f.height <= 0) return false;
  std::vector<uint8_t> raw;
  // Each row takes one filter byte and three bytes per pixel: 640 x 480 needs 480 * 1921 = 922080
  // bytes.
  raw.reserve(size_t(f.height) * (size_t(f.width) * 3 + 1));
  for (int y = 0; y < f.height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < f.width; ++x) {
      uint8_t p = f.pixels[size_t(y) * size_t(f.width) + size_t(x)];
      // For index 255 the range ends at 768, one past the array, so the end is made by adding to a
      // pointer and not by indexing.
      raw.insert(raw.end(), &f.palette[p * 3u], &f.palette[p * 3u] + 3);
    }
  }
  // compressBound gives the worst case. compress then overwrites packed_size with the real length,
  // and the resize cuts the buffer to it, so that no unused bytes end up in IDAT.
  uLongf packed_size = compressBound(uLong(raw.size()));
  std::vector<uint8_t> packed(packed_size);
  if (compress(packed.data(), &packed_size, raw.data(), uLong(raw.size())) != Z_OK) return false;
  packed.resize(packed_size);

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  put32(ihdr, uint32_t(f.width));
  put32(ihdr, uint32_t(f.height));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
  put_chunk(png, "IHDR", ihdr);
  put_chunk(png, "IDAT", packed);
  put_chunk(png, "IEND", {});

  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  // The file is closed even after a short write. fclose flushes what is still buffered, so its
  // failure also means that the picture is incomplete.
  return std::fclose(file) == 0 && ok;
}

// Empties both histories, so pointers from display_frame and display_palette must not be used
// after it.
void display_reset() {
  std::lock_guard lock(disp().mutex);
  auto& d = disp();
  d.open = d.exclusive = d.lost = false;
  d.mode = {0, 0, 0};
  for (int& n : d.fail) n = 0;
  d.hidden.clear();
  d.frames_shown = 0;
  d.frames.clear();
  d.palettes_set = 0;
  d.palette.fill(0);
  d.palettes.clear();
  d.vbl_waits = 0;
}

}  // namespace host::null

namespace host {

using host::null::disp;
using host::null::DisplayStep;
using host::null::should_fail;

DisplayResult display_open() {
  std::lock_guard lock(disp().mutex);
  if (should_fail(DisplayStep::open)) return DisplayResult::failed;
  disp().open = true;
  return DisplayResult::ok;
}

// Mode, frames and palettes stay, so a test can still look at them after the program has closed
// the display.
void display_close() {
  std::lock_guard lock(disp().mutex);
  disp().open = false;
  disp().exclusive = false;
}

DisplayResult display_set_exclusive(bool exclusive) {
  std::lock_guard lock(disp().mutex);
  if (!disp().open) return DisplayResult::failed;
  // Only taking exclusive access uses up an injected failure; giving it back does not.
  if (exclusive && should_fail(DisplayStep::exclusive)) return DisplayResult::failed;
  disp().exclusive = exclusive;
  return DisplayResult::ok;
}

int display_list_modes(DisplayMode* out, int capacity) {
  std::lock_guard lock(disp().mutex);
  int n = 0;
  for (const auto& m : host::null::kOffered) {
    if (host::null::is_hidden(m)) continue;
    // Modes beyond the capacity are counted but not written. With nine modes offered, none hidden
    // and room for 4, four are written and 4 is returned.
    if (n < capacity) out[n] = m;
    ++n;
  }
  return n < capacity ? n : capacity;
}

DisplayResult display_set_mode(int width, int height, int bits) {
  std::lock_guard lock(disp().mutex);
  // A closed display fails before should_fail is asked, so it does not use up an injected failure.
  // A mode that is not offered does use one up, since the check of the list comes later.
  if (!disp().open || should_fail(DisplayStep::set_mode)) return DisplayResult::failed;
  DisplayMode m{uint16_t(width), uint16_t(height), uint16_t(bits)};
  bool offered = false;
  for (const auto& o : host::null::kOffered)
    offered |= o.width == m.width && o.height == m.height && o.bits == m.bits;
  if (!offered || host::null::is_hidden(m)) return DisplayResult::failed;
  disp().mode = m;
  return DisplayResult::ok;
}

// No surface is made or stored: the answer depends on the size and on the failure injected for
// that kind. A bad size is refused before a failure is used up.
DisplayResult display_create_surface(SurfaceKind kind, int width, int height) {
  std::lock_guard lock(disp().mutex);
  if (width <= 0 || height <= 0) return DisplayResult::failed;
  DisplayStep step = DisplayStep::offscreen;
  switch (kind) {
    case SurfaceKind::primary: step = DisplayStep::primary; break;
    case SurfaceKind::back_buffer: step = DisplayStep::back_buffer; break;
    case SurfaceKind::system_memory: step = DisplayStep::system_memory; break;
    case SurfaceKind::offscreen: step = DisplayStep::offscreen; break;
  }
  return should_fail(step) ? DisplayResult::failed : DisplayResult::ok;
}

bool display_surfaces_lost() {
  std::lock_guard lock(disp().mutex);
  return disp().lost;
}

DisplayResult display_restore_surfaces() {
  std::lock_guard lock(disp().mutex);
  disp().lost = false;
  return DisplayResult::ok;
}

void display_present(const uint8_t* pixels, int32_t pitch, int width, int height) {
  uint32_t frame;
  {
    std::lock_guard lock(disp().mutex);
    host::null::Frame f;
    f.width = width;
    f.height = height;
    // Rows are stored without padding. With a pitch of 1024 and a width of 640, row 2 is read from
    // offset 2048 and stored at 1280.
    f.pixels.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
      std::copy_n(pixels + ptrdiff_t(y) * pitch, width, f.pixels.begin() + ptrdiff_t(y) * width);
    // A copy, so a later palette change does not alter the colours of frames already recorded.
    f.palette = disp().palette;
    disp().frames.push_front(std::move(f));
    if (disp().frames.size() > host::null::kFramesKept) disp().frames.pop_back();
    frame = ++disp().frames_shown;
  }
  // Called after the lock is released, because it posts window messages and the display mutex
  // should not be held meanwhile. The number is taken under the lock, so each present passes its
  // own.
  host::null::input_frame_shown(frame);
}

void display_set_palette(const uint8_t rgb[768]) {
  std::lock_guard lock(disp().mutex);
  std::copy_n(rgb, 768, disp().palette.begin());
  disp().palettes.push_front(disp().palette);
  if (disp().palettes.size() > host::null::kPalettesKept) disp().palettes.pop_back();
  ++disp().palettes_set;
}

void display_wait_vbl() {
  std::lock_guard lock(disp().mutex);
  ++disp().vbl_waits;
}

}  // namespace host
