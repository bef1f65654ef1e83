#include "core/local_player.h"
#include "render/map_fades.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/colour_tables.h"
#include "core/program_state.h"
#include "core/report_error.h"
#include "platform/Kyfile.h"
#include "platform/Kypal.h"
#include "platform/Sddsdk.h"
#include "render/frame_drawing.h"
#include "render/palettes.h"
#include "render/parchment_map.h"

namespace {

constexpr const char* kModule = "map_fades";
constexpr uint32_t kStep = 4;

struct FadeMemory {
  std::vector<uint8_t> view, map;
  int32_t width = 0, height = 0;
  uint8_t mix[kMixTableBytes];
  bool mix_held = false;          // built here and kept although its save failed
  bool save_failure_reported = false;
  int builds = 0;
};
FadeMemory fade;

// 320 × 200, or 640 × 400 on the wider screens.
void fade_size(int32_t* w, int32_t* h) {
  *w = graphics_window.screen_width >= 640 ? 640 : 320;
  *h = *w * 5 / 8;
}

void copy_screen_into(std::vector<uint8_t>& snapshot, int32_t w, int32_t h) {
  snapshot.assign(size_t(w) * size_t(h), 0);
  if (graphics_window.screen_buffer == nullptr) return;
  const int32_t rows = std::min(h, graphics_window.screen_height);
  const int32_t columns = std::min(w, graphics_window.screen_width);
  for (int32_t y = 0; y < rows; ++y)
    std::memcpy(&snapshot[size_t(y) * size_t(w)], graphics_window.screen_buffer + int64_t(y) * graphics_window.pitch,
                size_t(columns));
}

void take_snapshots(const Player& player) {
  fade_size(&fade.width, &fade.height);
  if (player.dungeon_view_mode == kViewTypeDungeon) draw_dungeon_view();
  else draw_frontview();
  copy_screen_into(fade.view, fade.width, fade.height);
  load_map_picture();
  redraw_parchment_view_parts();
  copy_screen_into(fade.map, fade.width, fade.height);
  make_map_fade_table(kMapFadeTableFile, palette_of(kPaletteMain), fade.mix);
}

uint32_t checked_progress(uint32_t a) {
  if (a <= kMapFadeEnd) return a;
  report_error(kModule, __LINE__, "Map fade progress out of range");
  return kMapFadeEnd;
}

// Snapshots are taken at the fade's first step, and again when the screen size changed
// or none were taken (a fade resumed from a saved game).
bool snapshots_needed(uint32_t a, uint32_t first) {
  int32_t w, h;
  fade_size(&w, &h);
  return a == first || w != fade.width || h != fade.height || fade.view.empty();
}

void draw_fade(uint32_t a) {
  if (graphics_window.screen_buffer == nullptr || graphics_window.screen_height < fade.height) return;
  map_fade_render(graphics_window.screen_buffer, fade.map.data(), fade.view.data(), fade_table(0), fade.mix,
                  int32_t(a), fade.width, fade.height, graphics_window.pitch);
}


}  // namespace

uint32_t map_fade_in(uint32_t progress) {
  const uint32_t a = checked_progress(progress);
  Player* player = local_player();
  if (player != nullptr && snapshots_needed(a, 0)) take_snapshots(*player);
  draw_fade(a);
  return a + kStep < kMapFadeEnd ? a + kStep : kStep;
}

uint32_t map_fade_out(uint32_t progress) {
  const uint32_t a = checked_progress(progress);
  Player* player = local_player();
  if (player != nullptr && snapshots_needed(a, kMapFadeEnd)) take_snapshots(*player);
  draw_fade(a);
  return a >= 5 ? a - kStep : 0;
}

namespace {

// The mix table's file is read and written where the program was started from, not
// below the program directory as the other DATA files are.
bool load_table_here(const char* name, uint8_t* out) {
  std::vector<uint8_t> file(size_t(kMixTableBytes) + 1);  // a byte of room tells a long file
  if (KyFileLoad(name, file.data(), kMixTableBytes + 1) != int32_t(kMixTableBytes)) return false;
  std::memcpy(out, file.data(), kMixTableBytes);
  return true;
}

}  // namespace

void make_map_fade_table(const char* name, const uint8_t* palette, uint8_t* buffer) {
  if (load_table_here(name, buffer)) return;
  if (fade.mix_held && buffer == fade.mix) return;
  if (palette == nullptr) {
    std::memset(buffer, 0, kMixTableBytes);
    return;
  }
  ++fade.builds;
  for (int i = 0; i < 256; ++i) {
    for (int j = 0; j < 256; ++j) {
      buffer[i * 256 + j] = uint8_t(KyPaletteFindNearest(palette, palette[3 * i] + palette[3 * j],
                                                         palette[3 * i + 1] + palette[3 * j + 1],
                                                         palette[3 * i + 2] + palette[3 * j + 2]));
    }
  }
  if (KyFileSave(name, buffer, kMixTableBytes) == int32_t(kMixTableBytes)) return;
  fade.mix_held = buffer == fade.mix;
  if (!fade.save_failure_reported) report_error(kModule, __LINE__, "Cannot save the map fade table");
  fade.save_failure_reported = true;
}

void map_fade_render(uint8_t* screen, const uint8_t* map, const uint8_t* view, const uint8_t* shade,
                     const uint8_t* mix, int32_t a, int32_t w, int32_t h, int32_t pitch) {
  static_assert(std::endian::native == std::endian::little, "a word's low half is the leftmost column");
  const int32_t k = (h * 8) / w;
  const int32_t p = 4 * a * w / 320, q = 4 * (32 - a) * w / 320;
  const int32_t ep = (p * k) / 8, eq = (q * k) / 8;
  // Each screen column's view and map columns in one word, the view's in the low half.
  std::vector<uint32_t> columns(static_cast<size_t>(w));
  int32_t view_sum = 0, map_sum = 0;  // x × (W - 2p) and x × (W - 2q), as running sums
  for (int32_t x = 0; x < w; ++x, view_sum += w - 2 * p, map_sum += w - 2 * q) {
    columns[size_t(x)] = uint32_t(std::clamp(p + view_sum / w, 0, w - 1)) |
                         uint32_t(std::clamp(q + map_sum / w, 0, w - 1)) << 16;
  }
  const uint8_t* view_shade = shade + (32 - a) * 256;
  const uint8_t* map_shade = shade + a * 256;
  const uint8_t* last_view_row = nullptr;
  const uint8_t* last_map_row = nullptr;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* view_row = view + w * std::clamp(ep + (y * (h - 2 * ep)) / h, 0, h - 1);
    const uint8_t* map_row = map + w * std::clamp(eq + (y * (h - 2 * eq)) / h, 0, h - 1);
    uint8_t* out = screen + int64_t(y) * pitch;
    // A shrunk snapshot repeats rows: where both repeat, the row drawn last is this one.
    if (view_row == last_view_row && map_row == last_map_row) {
      std::memcpy(out, out - pitch, size_t(w));
      continue;
    }
    last_view_row = view_row;
    last_map_row = map_row;
    auto pixel = [&](uint32_t column) {
      return uint32_t(mix[uint32_t(view_shade[view_row[column & 0xffff]]) << 8 | map_shade[map_row[column >> 16]]]);
    };
    // Two pixels a step: their columns read as one word and the two stored as one.
    int32_t x = 0;
    for (; x + 2 <= w; x += 2) {
      uint64_t two_columns;
      std::memcpy(&two_columns, &columns[size_t(x)], sizeof two_columns);
      const uint16_t two = uint16_t(pixel(uint32_t(two_columns)) | pixel(uint32_t(two_columns >> 32)) << 8);
      std::memcpy(out + x, &two, sizeof two);
    }
    if (x < w) out[x] = uint8_t(pixel(columns[size_t(x)]));
  }
}

int map_fade_table_builds() { return fade.builds; }

void forget_map_fade_table() {
  fade.mix_held = false;
  fade.save_failure_reported = false;
}
