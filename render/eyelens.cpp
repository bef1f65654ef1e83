/*
 * Distorts or recolours the first-person picture. One lens buffer is shared by the kinds that need
 * data and holds an index map, a span table or a texture, so setting up one kind overwrites the
 * last; the palette kinds leave it alone and change the local player's palette instead. Buffers
 * must be had with eyelens_alloc_memory before eyelens_setup does anything. For a frame, the
 * drawer asks lens_view_available, renders into the buffer from lens_scratch, then calls
 * apply_lens_pass to carry it to the screen. The kinds live in the game header, the buffers in a
 * file-local record, and the two must agree.
 */
#include "render/eyelens.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/GameStructure.h"
#include "kernel/SETUP.h"
#include "core/STRUCTS.h"
#include "core/colour_tables.h"
#include "core/program_state.h"
#include "core/report_error.h"
#include "platform/Kymem.h"
#include "platform/Sddsdk.h"
#include "render/data_files.h"
#include "render/palettes.h"

namespace {

constexpr const char* kModule = "eyelens";
constexpr int32_t kLensMemoryClass = 16;
constexpr uint32_t kTextureBytes = 65536;

struct ModeBuffers {
  uint16_t mode;
  int32_t width, height;
  uint32_t lens_bytes, scratch_bytes;
};
// The lens buffer has four bytes per pixel for the index map and the scratch one: 320 × 200 gives
// 256000 and 64000. The 400-line mode takes the 480-line sizes, more than it needs.
constexpr ModeBuffers kModeBuffers[] = {
    {MODE_320_200_8, 320, 200, 256000, 64000},
    {MODE_640_400_8, 640, 400, 1228800, 307200},
    {MODE_640_480_8, 640, 480, 1228800, 307200},
};

// The mode is set only while both buffers are held, and it fixes the width and height that the
// tables are built for.
struct LensMemory {
  uint8_t* lens = nullptr;
  uint8_t* scratch = nullptr;
  const ModeBuffers* mode = nullptr;
  // Its texture pointer points into the lens buffer, so it goes stale once the buffer is freed or
  // refilled by another kind.
  FracLens frac{};
  int allocations = 0;
  int builds = 0;
};
LensMemory memory;

const ModeBuffers* mode_buffers() {
  for (const ModeBuffers& m : kModeBuffers)
    if (m.mode == draw_state.mode_index) return &m;
  return nullptr;
}

// With no kind marked as set up, the next eyelens_setup of a lens has to build it again.
void clear_kinds() {
  game.header.lens_kind_set_up = 0;
  game.header.lens_kind_in_use = 0;
}

// Each pointer is tested by itself because eyelens_alloc_memory also comes here when only one of
// the two allocations succeeded. The kinds go too, as the table they describe is gone.
void release_buffers() {
  if (memory.lens) KyMemFree(memory.lens);
  if (memory.scratch) KyMemFree(memory.scratch);
  memory.lens = memory.scratch = nullptr;
  memory.mode = nullptr;
  game.header.flags18 &= uint8_t(~kLensMemoryAvailable);
  clear_kinds();
}

// The header bit alone is not enough: it is stored apart from the pointers, so both are asked
// before the buffer is touched.
bool lens_memory_ready() {
  return (game.header.flags18 & kLensMemoryAvailable) && memory.lens != nullptr && memory.mode != nullptr;
}

uint32_t* lens_map() { return reinterpret_cast<uint32_t*>(memory.lens); }
FlyeyeRow* flyeye_rows() { return reinterpret_cast<FlyeyeRow*>(memory.lens); }
// A row takes 4 + 3 × 26 × 2 = 160 bytes, so 480 rows take 76800.
static_assert(sizeof(FlyeyeRow) * 480 <= 256000, "the span table fits the smallest lens buffer");

// Undoes setup_palette for the local player, both the stored id and the palette shown.
void clear_forced_palette() {
  Player* local = player_get(local_player_number);
  if (local == nullptr) return;
  local->forced_palette = kPaletteNone;
  set_player_palette_normal(*local);
}

// Each set-up returns false when its data is missing; the lens then stays off.
bool setup_index_map(int kind) {
  // Map rows are packed, so the width serves as the pitch; build_lens_map does not read that
  // argument.
  build_lens_map(lens_map(), memory.mode->width, memory.mode->height, memory.mode->width, kind);
  return true;
}

bool setup_flyeye(int) {
  flyeye_setup(flyeye_rows(), memory.mode->width, memory.mode->height);
  return true;
}

// Kind 4 loads frac00.dat and kind 12 loads frac08.dat. The file goes straight into the lens
// buffer, over the previous table, which is why eyelens_setup forgets both kinds when this fails.
bool setup_fractal(int kind) {
  char name[32];
  std::snprintf(name, sizeof name, "data\\frac%02d.dat", kind == 12 ? 8 : kind - 4);
  if (!load_exact_file(name, memory.lens, kTextureBytes)) {
    char message[64];
    std::snprintf(message, sizeof message, "Cannot load lens texture %s", name);
    report_error(kModule, __LINE__, message);
    return false;
  }
  // Kind 12 shades with another fade table than the rest. The init also puts the walks back at
  // their starting positions.
  frac_lens_init(memory.frac, memory.lens, fade_table(kind == 12 ? 4 : 0), blend_table());
  return true;
}

bool setup_palette(int kind) {
  const uint32_t id = kind == 13 ? kPaletteDog : kPaletteVampire;
  Player* local = player_get(local_player_number);
  // Tested before the player is touched, so a missing palette leaves the current one in place.
  if (palette_of(id) == nullptr) {
    report_error(kModule, __LINE__, "Cannot use lens palette");
    return false;
  }
  if (local != nullptr) {
    local->forced_palette = id;
    set_player_palette(*local, id);
  }
  return true;
}

using LensSetup = bool (*)(int kind);
// The last return takes whatever is left over; eyelens_setup has already limited the kind to 1 to
// kLensKinds, so only 13 and 14 get there.
LensSetup setup_of(int kind) {
  if (kind == 1 || kind == 2) return setup_index_map;
  if (kind == 3) return setup_flyeye;
  if (kind >= 4 && kind <= 12) return setup_fractal;
  return setup_palette;
}

}  // namespace

// Ends with both buffers or none. Buffers still held are reported and freed first, so a second
// call does not leak them.
void eyelens_alloc_memory() {
  if (memory.lens != nullptr || memory.scratch != nullptr) {
    report_error(kModule, __LINE__, "EyeLens Memory already allocated");
    release_buffers();
  }
  // A fresh buffer holds nothing yet, so the next set-up must build.
  game.header.lens_kind_set_up = 0;
  if (memory_class < kLensMemoryClass) {
    game.header.flags18 &= uint8_t(~kLensMemoryAvailable);
    return;
  }
  const ModeBuffers* mode = mode_buffers();
  if (mode == nullptr) {
    report_error(kModule, __LINE__, "Unsupported screen mode");
    return;
  }
  memory.lens = static_cast<uint8_t*>(KyMemAlloc(mode->lens_bytes));
  memory.scratch = static_cast<uint8_t*>(KyMemAlloc(mode->scratch_bytes));
  // Half a pair is of no use: release_buffers frees the one that was had and clears the
  // availability bit.
  if (memory.lens == nullptr || memory.scratch == nullptr) {
    release_buffers();
    return;
  }
  // The mode and the bit are set last, once both buffers exist, since lens_memory_ready relies on
  // them.
  memory.mode = mode;
  ++memory.allocations;
  game.header.flags18 |= kLensMemoryAvailable;
}

void eyelens_free_memory() { release_buffers(); }

// The kind comes by value because the allocation may clear the kinds in the header.
void eyelens_reinit(uint8_t kind) {
  eyelens_alloc_memory();
  if (!(game.header.flags18 & kLensMemoryAvailable) || kind == 0) return;
  // With 0 in use, eyelens_setup skips its palette undo, and with nothing set up it builds the
  // kind afresh.
  game.header.lens_kind_in_use = 0;
  eyelens_setup(kind);
}

// Switches lenses: leaves a palette lens, then turns off, reuses or builds. Without buffers it
// does nothing at all, even for kind 0.
void eyelens_setup(int kind) {
  if (!lens_memory_ready()) return;
  const uint8_t in_use = game.header.lens_kind_in_use;
  // Must come before the new kind is looked at, as the forced palette would otherwise outlast its
  // lens. Forgetting the set-up kind makes even 13 to 13 apply its palette again.
  if (in_use == 13 || in_use == 14) {
    clear_forced_palette();
    game.header.lens_kind_set_up = 0;
  }
  if (kind == 0) {
    clear_kinds();
    return;
  }
  if (kind < 1 || kind > kLensKinds) {
    report_error(kModule, __LINE__, "Invalid lens effect");
    clear_kinds();
    return;
  }
  // The buffer already holds this kind's data, so nothing is rebuilt and a fractal keeps its place
  // in the walk.
  if (kind == game.header.lens_kind_set_up) {
    game.header.lens_kind_in_use = uint8_t(kind);
    return;
  }
  ++memory.builds;
  if (!setup_of(kind)(kind)) {
    clear_kinds();
    return;
  }
  // Both kinds are written only after a successful set-up; lens_view_available wants them equal.
  game.header.lens_kind_set_up = uint8_t(kind);
  game.header.lens_kind_in_use = uint8_t(kind);
}

// Kind 1 is the ripple, every other kind the fish-eye. Source positions past an edge are clamped
// to it, so each index stays below w × h.
void build_lens_map(uint32_t* map, int32_t w, int32_t h, int32_t, int kind) {
  const double hw = w / 2.0, hh = h / 2.0;
  // This is d at the picture's corner, so corners map to themselves. For 320 × 200 it is
  // sqrt(25600 + 10000 + 16384) = 228.
  const double radius = std::sqrt(hw * hw + hh * hh + 16384.0);
  uint32_t* out = map;
  for (int32_t row = 0; row < h; ++row) {
    const double y = -hh + row;
    for (int32_t column = 0; column < w; ++column) {
      const double x = -hw + column;
      int32_t px, py;
      if (kind == 1) {
        // Columns shift by a sine of the row and rows by a sine of the column, at most 5 pixels
        // either way.
        px = int32_t(x + hw + 5.0 * std::sin(10.0 * y / w));
        py = int32_t(y + hh + 5.0 * std::sin(10.0 * x / h));
      } else {
        // The nearer the centre, the smaller d and the stronger the magnification. At 320 × 200,
        // column 240 on the middle row has x = 80 and d near 151, so it reads column 212.
        const double d = std::sqrt(x * x + y * y + 16384.0);
        px = int32_t(x * d / radius + hw);
        py = int32_t(y * d / radius + hh);
      }
      *out++ = uint32_t(std::clamp(py, 0, h - 1) * w + std::clamp(px, 0, w - 1));
    }
  }
}

// Indices count in a source with rows of exactly w bytes. The source must be another buffer than
// dst, as a pixel may read one already written.
void apply_lens_map(uint8_t* dst, const uint8_t* src, const uint32_t* map, int32_t w, int32_t h, int32_t dst_pitch) {
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = dst + int64_t(y) * dst_pitch;
    const uint32_t* indices = map + int64_t(y) * w;
    for (int32_t x = 0; x < w; ++x) row[x] = src[indices[x]];
  }
}

void flyeye_add_span(FlyeyeRow& row, int32_t start, int32_t shift_x, int32_t shift_y) {
  const uint32_t n = std::min<uint32_t>(row.count, kFlyeyeRowSpans);
  uint32_t at = 0;
  while (at < n && row.start[at] < start) ++at;
  // The facet added later wins. This comes before the full-row test, so a full row can still have
  // a span replaced.
  if (at < n && row.start[at] == start) {
    row.shift_x[at] = int16_t(shift_x);
    row.shift_y[at] = int16_t(shift_y);
    return;
  }
  if (n == kFlyeyeRowSpans) return;
  // Moves from the back so no entry is overwritten before it is copied. Adding 20 to starts 0 and
  // 40 moves 40 to slot 2 and puts 20 in slot 1.
  for (uint32_t i = n; i > at; --i) {
    row.start[i] = row.start[i - 1];
    row.shift_x[i] = row.shift_x[i - 1];
    row.shift_y[i] = row.shift_y[i - 1];
  }
  row.start[at] = uint16_t(start);
  row.shift_x[at] = int16_t(shift_x);
  row.shift_y[at] = int16_t(shift_y);
  row.count = n + 1;
}

namespace {

struct Point {
  int32_t x, y;
};

// A facet corner pulled towards the centre, more the further out it lies.
Point warp_corner(double cx, double cy, int32_t w, int32_t h) {
  // Both axes scale by the longer side, so facets keep their shape. At 320 × 200, cx = 400 and cy
  // = 0 give o = 2 and x = 160 + 160 = 320, where without o it would be 480.
  const double g = std::max(w, h);
  const double o = 1.0 + 0.0025 * std::sqrt(cx * cx + cy * cy);
  return {int32_t(w / 2 + cx / o * 0.0025 * g), int32_t(h / 2 + cy / o * 0.0025 * g)};
}

// The hexagon's left and right edges on each row, from its edges stepped in 16.16.
void scan_facet(FlyeyeRow* rows, const Point (&corner)[6], int32_t w, int32_t h, int32_t sx, int32_t sy) {
  int32_t top = corner[0].y, bottom = corner[0].y;
  for (const Point& c : corner) top = std::min(top, c.y), bottom = std::max(bottom, c.y);
  for (int32_t y = std::max(top, 0); y < std::min(bottom, h); ++y) {
    int64_t left = INT64_MAX, right = INT64_MIN;
    for (int i = 0; i < 6; ++i) {
      Point a = corner[i], b = corner[(i + 1) % 6];
      if (a.y > b.y) std::swap(a, b);
      // The lower end is left out, so a corner shared by two edges counts once, and a level edge
      // is skipped before it could divide by zero.
      if (y < a.y || y >= b.y) continue;
      const int64_t step = (int64_t(b.x - a.x) << 16) / (b.y - a.y);
      const int64_t x = (int64_t(a.x) << 16) + step * (y - a.y);
      left = std::min(left, x), right = std::max(right, x);
    }
    if (left == INT64_MAX) continue;
    const int64_t l = left >> 16, r = right >> 16;
    // Only the left edge is stored; a span runs until the next start. A facet that begins left of
    // the screen starts at column 0.
    if (l < r && l < w) flyeye_add_span(rows[y], int32_t(std::max<int64_t>(l, 0)), sx, sy);
  }
}

}  // namespace

void flyeye_setup(FlyeyeRow* rows, int32_t w, int32_t h) {
  // flyeye_add_span reads the counts, so they must be 0 before the first facet.
  std::memset(rows, 0, sizeof(FlyeyeRow) * size_t(h));
  const double g = std::max(w, h);
  for (int j = -12; j <= 12; ++j) {
    for (int k = -12; k <= 12; ++k) {
      // Odd columns sit half a facet lower, and with columns 50 apart the slanted sides of
      // neighbours meet.
      const double f = 50.0 * k, e = 60.0 * j + ((k & 1) ? 30.0 : 0.0);
      // Corners go round the hexagon in order, because scan_facet joins each to the next.
      const double raw[6][2] = {{f - 35, e + 30}, {f - 15, e}, {f + 15, e}, {f + 35, e + 30}, {f + 15, e + 60}, {f - 15, e + 60}};
      Point corner[6];
      for (int i = 0; i < 6; ++i) corner[i] = warp_corner(raw[i][0], raw[i][1], w, h);
      scan_facet(rows, corner, w, h, int32_t(-0.0175 * g * k), int32_t(-0.0175 * g * j));
    }
  }
}

// A span is its source row shifted by shift_x, the columns shifted past either edge
// taking the edge pixel: one copy between two fills, not a clamp per pixel.
void flyeye_draw(const FlyeyeRow* rows, const uint8_t* src, uint8_t* dst, int32_t src_pitch, int32_t dst_pitch,
                 int32_t w, int32_t h, int32_t first_row, int32_t row_count) {
  for (int32_t a = std::max(first_row, 0); a < std::min(row_count, h); ++a) {
    const FlyeyeRow& row = rows[a];
    const uint32_t n = std::min<uint32_t>(row.count, kFlyeyeRowSpans);
    uint8_t* out = dst + int64_t(a) * dst_pitch;
    for (uint32_t i = 0; i < n; ++i) {
      const int32_t start = row.start[i];
      // The last span runs to the right edge. Columns before the first start are left as they are
      // in dst.
      const int32_t end = std::min<int32_t>(i + 1 < n ? row.start[i + 1] : w, w);
      if (start >= end) continue;
      const int32_t source_row = std::clamp(a + row.shift_y[i], 0, h - 1);
      const uint8_t* in = src + int64_t(source_row) * src_pitch;
      const int32_t shift = row.shift_x[i];
      // With w = 320, shift -5 and a span 0 to 40, columns 0 to 4 are filled with the first pixel
      // and 5 to 39 copy source columns 0 to 34.
      const int32_t inside = std::clamp(-shift, start, end);    // first column whose source is >= 0
      const int32_t past = std::clamp(w - shift, inside, end);  // first column whose source is > w - 1
      if (inside > start) std::memset(out + start, in[0], size_t(inside - start));
      std::memcpy(out + inside, in + inside + shift, size_t(past - inside));
      if (end > past) std::memset(out + past, in[w - 1], size_t(end - past));
    }
  }
}

// Keeps the three pointers without copying, so the tables must outlive the lens; only the
// transposed texture is its own.
void frac_lens_init(FracLens& lens, const uint8_t* texture, const uint8_t* shade, const uint8_t* blend) {
  lens.texture = texture;
  lens.shade = shade;
  lens.blend = blend;
  lens.ua = 0, lens.va = 0, lens.ub = 50, lens.vb = 128;
  for (int v = 0; v < 256; ++v)
    for (int u = 0; u < 256; ++u) lens.transposed[u * 256 + v] = texture[v * 256 + u];
}

void frac_lens_step(FracLens& lens) {
  lens.ua = uint8_t(lens.ua + 2);
  lens.va = uint8_t(lens.va + 1);
  // Taking 253 from a byte is the same as adding 3: 50 becomes 53.
  lens.ub = uint8_t(lens.ub - 253);
  lens.vb = uint8_t(lens.vb + 3);
}

// Along a row ua' rises and vb' falls by 1 a pixel; from row to row va' rises and ub'
// falls. A sum of two texels picks its shade row through one table.
void frac_lens_render(const FracLens& lens, uint8_t* dst, int32_t dst_pitch, const uint8_t* src, int32_t src_pitch,
                      int32_t w, int32_t h) {
  const uint8_t* rows[511];
  // Two texels add up to at most 510, hence 511 entries. Row 32 is the last one used: a sum of 100
  // picks row 12, and from 256 up it is row 32.
  for (int sum = 0; sum < 511; ++sum) rows[sum] = lens.shade + std::min(sum >> 3, 32) * 256;
  for (int32_t y = 0; y < h; ++y) {
    // Byte arithmetic wraps at 256, which repeats the texture and keeps each index inside it.
    const uint8_t va = uint8_t(lens.va + y), ub = uint8_t(lens.ub - y);
    const uint8_t* in = src + int64_t(y) * src_pitch;
    uint8_t* out = dst + int64_t(y) * dst_pitch;
    const uint8_t* walk_a = lens.texture + va * 256;   // indexed by ua'
    const uint8_t* walk_b = lens.transposed + ub * 256;  // indexed by vb'
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t ua = uint8_t(lens.ua + x), vb = uint8_t(lens.vb - x);
      out[x] = rows[walk_b[vb] + walk_a[ua]][in[x]];
    }
  }
}

int lens_kind_in_use() {
  // Either value out of range clears both, so the caller gets 0.
  if (game.header.lens_kind_in_use > kLensKinds || game.header.lens_kind_set_up > kLensKinds) {
    report_error(kModule, __LINE__, "Lens kind out of range, none used");
    clear_kinds();
  }
  return game.header.lens_kind_in_use;
}

bool lens_view_available() {
  const int kind = lens_kind_in_use();
  // Kinds 13 and 14 are left out because they need no pass through the scratch.
  return lens_memory_ready() && kind >= 1 && kind <= 12 && kind == game.header.lens_kind_set_up;
}

uint8_t* lens_scratch(int32_t* width, int32_t* height) {
  const ModeBuffers* mode = mode_buffers();
  // After a change of screen mode the buffers still have the old mode's size, so they are refused
  // until allocated again. The width and height stay unwritten then.
  if (!lens_memory_ready() || mode != memory.mode) return nullptr;
  *width = mode->width;
  *height = mode->height;
  return memory.scratch;
}

// Reads the mode without a test, so call it only after lens_scratch has returned a buffer. dst
// needs room for the full mode size.
void apply_lens_pass(uint8_t* dst, int32_t dst_pitch) {
  const int32_t w = memory.mode->width, h = memory.mode->height;
  const int kind = game.header.lens_kind_in_use;
  if (kind == 1 || kind == 2) {
    apply_lens_map(dst, memory.scratch, lens_map(), w, h, dst_pitch);
  } else if (kind == 3) {
    // Starts at row 1, so row 0 of dst stays as it was.
    flyeye_draw(flyeye_rows(), memory.scratch, dst, w, dst_pitch, w, h, 1, h);
  } else if (kind >= 4 && kind <= 12) {
    frac_lens_render(memory.frac, dst, dst_pitch, memory.scratch, w, w, h);
    // Stepped after drawing, so the pattern moves once per pass drawn and not with the game turn.
    frac_lens_step(memory.frac);
  } else {
    report_lens_fault(__LINE__, "Invalid lens mode");
  }
}

void report_lens_fault(int line, const char* message) { report_error(kModule, line, message); }

int lens_allocation_count() { return memory.allocations; }
int lens_builds() { return memory.builds; }
const FracLens& active_frac_lens() { return memory.frac; }
// Only the buffer is tested, not the kind: the bytes are a span table only while kind 3 is set up.
const FlyeyeRow* active_flyeye_rows() { return memory.lens ? flyeye_rows() : nullptr; }
const uint32_t* active_lens_map() { return memory.lens ? lens_map() : nullptr; }
